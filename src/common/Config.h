#pragma once
#include <QString>
#include <optional>

// Configuration values from $SKELMAR_HOME/skelmar.ini ([section] key = value), each with a
// built-in default. Read when asked, so an edit of the file counts from the next use.
// The defaults name a public lobby; anyone running a lobby of their own points these at it.
namespace config {
QString value(const QString& section, const QString& key, const QString& builtInDefault);
// The program that runs Windows executables off Windows ("wine" unless [gta2] runner says).
QString gta2Runner();

// [bootstrap] The web location asked before every lobby connection: "HOST[:PORT]/PATH"
// without a scheme when asked directly, an absolute http:// URL when asked through a proxy.
QString bootstrapDirect();
QString bootstrapProxy();

// [lobby] What to use when the bootstrap reply does not say otherwise, and how to log in.
QString lobbyChannel(); // without the leading "#"
QString lobbyKey();
QString lobbyHost();
QString lobbyPort(); // as text, checked where it is used
QString lobbyPassword(); // sent as PASS; empty: no PASS line
QString reportNick(); // error reports go to this nick; empty: no reports are sent
// [lobby] tls: "yes" connects to the lobby with TLS, "no" (the default) in the clear. Nothing
// when the value is neither, so a typo never turns encryption off unnoticed.
std::optional<bool> lobbyTls();
QString lobbyTlsText(); // the value as written, for the message about a value that is neither
// [lobby] tls_ca: a PEM file of certificate authorities trusted besides the system's; a
// relative path is taken from the folder of skelmar.ini. Empty: the system's only.
QString lobbyTlsCa();
// "reconnect = no" (or false, off, 0) turns off reconnecting by itself whatever the settings
// dialog says; anything else leaves the choice to the dialog.
bool lobbyReconnect();

// [links] Named in messages and opened from the update notice and the About window.
QString communityDomain();
QString statusDomain();
QString communityUrl();
QString donateUrl();
} // namespace config
