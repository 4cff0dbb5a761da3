#pragma once
#include "common/Variant.h"

#include <QString>
#include <optional>

class cRegistry;

// Where a new user's settings come from before anything is stored: the system's own
// settings in the registry (what Windows keeps for the user) and, on other desktops where the
// store has nothing, the locale and the proxy environment.

struct FirstRunProxy {
    QString server;
    QString port;
    // The system's "use the proxy" switch as stored (a number when present, empty when not).
    Variant enable;
};

// The user's nation identifier as the Windows nation setting writes it ("244"), or empty
// when the system does not say.
QString firstRunNation(cRegistry& reg);

// The system's web proxy, nothing when there is none.
std::optional<FirstRunProxy> firstRunProxy(cRegistry& reg);

// A Windows proxy value: the server is the text before the first ":", the port the text
// after it. Without a ":" the whole text is the server and the port stays empty.
FirstRunProxy splitProxyValue(const QString& value);

// A proxy URL as the environment gives it ("http://host:3128/", "host:3128"): host and port,
// port 80 when the URL names none. Nothing when no host can be read or the URL names a
// proxy other than an HTTP one (socks5://, https://).
// The URL's user name and password are dropped: the settings have no place to keep a secret.
std::optional<FirstRunProxy> proxyFromUrl(const QString& url);
