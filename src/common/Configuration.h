#pragma once
#include <QString>
#include <optional>

// The values of one skelmar.ini ([section] key = value), each with a built-in default. main
// makes it for the home's file and hands it to whoever needs a value; tests make their own.
// Every value is read from the file when asked, so an edit of the file counts from its next
// use. The defaults name a public lobby; anyone running a lobby of their own points these at it.
class Configuration {
public:
    explicit Configuration(QString iniPath);
    // The skelmar.ini of a home folder.
    static Configuration ofHome(const QString& home);
    // No file at all: every value is its built-in default.
    static Configuration builtInDefaults() { return Configuration(QString()); }

    const QString& iniPath() const { return iniPath_; }
    QString value(const QString& section, const QString& key, const QString& builtInDefault) const;

    // The program that runs Windows executables off Windows ("wine" unless [gta2] runner says).
    QString gta2Runner() const;
    // [sound] device: the sound device the alerts' player is told to use; empty: its default.
    QString soundDevice() const;

    // [bootstrap] The web location asked before every lobby connection: "HOST[:PORT]/PATH"
    // without a scheme when asked directly, an absolute http:// URL when asked through a proxy.
    QString bootstrapDirect() const;
    QString bootstrapProxy() const;

    // [lobby] What to use when the bootstrap reply does not say otherwise, and how to log in.
    QString lobbyChannel() const; // without the leading "#"
    QString lobbyKey() const;
    QString lobbyHost() const;
    QString lobbyPort() const; // as text, checked where it is used
    QString lobbyPassword() const; // sent as PASS; empty: no PASS line
    QString reportNick() const; // error reports go to this nick; empty: no reports are sent
    // [lobby] tls: "yes" connects to the lobby with TLS, "no" (the default) in the clear. Nothing
    // when the value is neither, so a typo never turns encryption off unnoticed.
    std::optional<bool> lobbyTls() const;
    QString lobbyTlsText() const; // the value as written, for the message about a value that is neither
    // [lobby] tls_ca: a PEM file of certificate authorities trusted besides the system's; a
    // relative path is taken from the folder of skelmar.ini. Empty: the system's only.
    QString lobbyTlsCa() const;
    // "reconnect = no" (or false, off, 0) turns off reconnecting by itself whatever the settings
    // dialog says; anything else leaves the choice to the dialog.
    bool lobbyReconnect() const;

    // [links] Named in messages and opened from the update notice and the About window.
    QString communityDomain() const;
    QString statusDomain() const;
    QString communityUrl() const;
    QString donateUrl() const;

private:
    QString lobbyValue(const char* key, const char* builtIn) const;

    QString iniPath_;
};
