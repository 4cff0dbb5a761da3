#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// Where the bootstrap request goes and how it is addressed.
struct BootstrapTarget {
    QString location; // the direct location "HOST[:PORT]/PATH"; empty when going through a proxy
    QString host;     // what the Host header names: the location's host (and port), or the proxy server
    QString path;     // the request target: "/PATH", or the absolute URL through a proxy
    quint16 port = 80; // the port connected to: the location's, or the proxy's
    QUrl url;          // what the HTTP client fetches
    bool viaProxy = false;
    QString proxyServer;
};

// The proxy settings as the settings dialog holds them, with the port text read as a port
// number (proxyPortNumber) where it is one.
struct ProxySettings {
    bool enabled = false;
    QString server;
    QString portText;
    std::optional<quint16> port;
};

// Decides the target from the configured locations and the proxy settings. A proxy is used
// only when it is switched on and both its server and port are filled in; otherwise the
// location is asked directly. A location without "/" asks for its root ("/").
// Raises AppError with a description the user can act on when the proxy port is not a number
// from 1 to 65535 or a location cannot be used.
BootstrapTarget bootstrapTarget(const QString& directLocation, const QString& proxyLocation, const ProxySettings& proxy);
