/*
 * Turns the configured bootstrap locations and the proxy settings into a BootstrapTarget, or
 * raises AppError with a message the user can act on. bootstrapTarget picks the proxy path or the
 * direct path; each helper fills a target and checks it with a strict QUrl parse before handing it
 * back.
 */
#include "BootstrapTarget.h"

#include "common/AppError.h"

namespace {
const QString kSource = QStringLiteral(".startBootstrap");

AppError unusable(const QString& description)
{
    // The source is the executable's name followed by ".startBootstrap", so every refusal here
    // names the same place.
    return AppError(AppError::InvalidArgument, executableName() + kSource, description);
}

BootstrapTarget viaProxy(const QString& proxyLocation, const ProxySettings& proxy)
{
    // An empty port means the port text was filled in but was not a number from 1 to 65535;
    // bootstrapTarget only comes here when that text is not blank.
    if (!proxy.port)
        throw unusable(QStringLiteral("The proxy port \"%1\" is not a number from 1 to 65535. Correct it in "
                                      "Tools > Settings, or switch the proxy off.")
                           .arg(proxy.portText));
    BootstrapTarget t;
    t.viaProxy = true;
    t.proxyServer = proxy.server.trimmed();
    // Through a proxy, the Host header names the proxy server, and the request target is the whole
    // absolute URL.
    t.host = t.proxyServer;
    t.port = *proxy.port;
    t.path = proxyLocation;
    t.url = QUrl(proxyLocation, QUrl::StrictMode);
    // The proxy location must parse strictly, use the http scheme and name a host; location stays
    // empty on this path.
    if (!t.url.isValid() || t.url.scheme() != QLatin1String("http") || t.url.host().isEmpty())
        throw unusable(QStringLiteral("The bootstrap location for proxies \"%1\" is not an http:// address. "
                                      "Correct [bootstrap] proxy in skelmar.ini.")
                           .arg(proxyLocation));
    return t;
}

BootstrapTarget direct(const QString& directLocation)
{
    BootstrapTarget t;
    t.location = directLocation;
    // Splits at the first slash: "boot.example.net:8080/list.txt" gives host
    // "boot.example.net:8080" and path "/list.txt", and "boot.example.net" alone gives path "/".
    const qsizetype slash = directLocation.indexOf(u'/');
    t.host = slash < 0 ? directLocation : directLocation.left(slash);
    t.path = slash < 0 ? QStringLiteral("/") : directLocation.mid(slash);
    t.url = QUrl(QStringLiteral("http://") + t.host + t.path, QUrl::StrictMode);
    if (t.host.isEmpty() || !t.url.isValid() || t.url.host().isEmpty())
        throw unusable(QStringLiteral("The bootstrap location \"%1\" is not of the form HOST[:PORT]/PATH. "
                                      "Correct [bootstrap] direct in skelmar.ini.")
                           .arg(directLocation));
    // url.port(80) gives 80 when the host part names no port; with ":8080" it gives 8080.
    t.port = quint16(t.url.port(80));
    return t;
}
} // namespace

BootstrapTarget bootstrapTarget(const QString& directLocation, const QString& proxyLocation, const ProxySettings& proxy)
{
    // Every one of the three checks must hold for the proxy to be used; otherwise the direct
    // location is used.
    if (proxy.enabled && !proxy.server.trimmed().isEmpty() && !proxy.portText.trimmed().isEmpty())
        return viaProxy(proxyLocation, proxy);
    return direct(directLocation);
}
