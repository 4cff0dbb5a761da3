/*
 * Tests bootstrapTarget, which turns a direct location, a proxied URL and ProxySettings into
 * either a direct target or a proxied one. A direct target gets its host, port, path and URL from
 * the location. A proxied target sends the whole proxied URL to the proxy's server and port.
 * Settings it cannot use throw AppError, and failureOf reads back the description so the tests can
 * check what the message tells the user to correct.
 */
#include "common/AppError.h"
#include "discovery/BootstrapTarget.h"

#include <gtest/gtest.h>

namespace {
const QString kDirect = QStringLiteral("skelmar.example.net/lobby/bootstrap.txt");
const QString kProxied = QStringLiteral("http://skelmar.example.net/lobby/bootstrap.txt");

// The first field is the on/off switch. The port is passed apart from its text so a test can pair
// text that does not parse, such as "70000", with no port at all.
ProxySettings proxyOn(const QString& server, const QString& portText, std::optional<quint16> port)
{
    return ProxySettings{true, server, portText, port};
}

// Returns the AppError description, or an empty string when the call succeeds, so a failure that
// never comes makes the caller's contains() check fail. Other exception types are not caught here.
QString failureOf(const QString& direct, const QString& proxied, const ProxySettings& proxy)
{
    try {
        bootstrapTarget(direct, proxied, proxy);
    } catch (const AppError& e) {
        return e.description();
    }
    return QString();
}
} // namespace

TEST(BootstrapTarget, DirectLocationGivesHostPortAndPath)
{
    struct Case {
        QString location;
        QString host;
        quint16 port;
        QString path;
        QString url;
    };
    const Case cases[] = {
        {kDirect, "skelmar.example.net", 80, "/lobby/bootstrap.txt", "http://skelmar.example.net/lobby/bootstrap.txt"},
        {"127.0.0.1:8080/b.txt", "127.0.0.1:8080", 8080, "/b.txt", "http://127.0.0.1:8080/b.txt"},
        {"host.example/", "host.example", 80, "/", "http://host.example/"},
        // Without a path the server's root is asked.
        {"host.example", "host.example", 80, "/", "http://host.example/"},
        {"h.example/a?v=1", "h.example", 80, "/a?v=1", "http://h.example/a?v=1"},
    };
    for (const Case& c : cases) {
        // Default ProxySettings count as switched off, so kProxied is ignored and only the direct
        // location counts.
        const BootstrapTarget t = bootstrapTarget(c.location, kProxied, ProxySettings{});
        EXPECT_FALSE(t.viaProxy) << c.location.toStdString();
        EXPECT_EQ(t.location, c.location);
        EXPECT_EQ(t.host, c.host);
        EXPECT_EQ(t.port, c.port);
        EXPECT_EQ(t.path, c.path);
        EXPECT_EQ(t.url.toString(), c.url);
    }
}

TEST(BootstrapTarget, ProxyIsUsedOnlyWhenSwitchedOnWithServerAndPort)
{
    // Through a proxy the port is the proxy's, and the path is the full URL rather than just the
    // part after the host.
    const BootstrapTarget proxied = bootstrapTarget(kDirect, kProxied, proxyOn("proxy.lan", "3128", 3128));
    EXPECT_TRUE(proxied.viaProxy);
    EXPECT_EQ(proxied.proxyServer, "proxy.lan");
    EXPECT_EQ(proxied.port, 3128);
    EXPECT_EQ(proxied.host, "proxy.lan"); // the Host line names the proxy, as it always has
    EXPECT_EQ(proxied.path, kProxied);
    EXPECT_EQ(proxied.url.toString(), kProxied);

    // Each of these falls back to the direct target instead of failing: switched off, an empty
    // server, a server of blanks (so the server is trimmed before the check), and no port text.
    const ProxySettings incomplete[] = {
        {false, "proxy.lan", "3128", 3128},
        proxyOn("", "3128", 3128),
        proxyOn("  ", "3128", 3128),
        proxyOn("proxy.lan", "", std::nullopt),
    };
    for (const ProxySettings& p : incomplete) {
        const BootstrapTarget t = bootstrapTarget(kDirect, kProxied, p);
        EXPECT_FALSE(t.viaProxy) << p.server.toStdString() << ":" << p.portText.toStdString();
        EXPECT_EQ(t.host, "skelmar.example.net");
        EXPECT_EQ(t.port, 80);
    }
}

TEST(BootstrapTarget, UnusableSettingsAreFailuresThatSayWhatToCorrect)
{
    // Port text that is present but unusable is an error, not a fallback; the message quotes the
    // text as typed.
    const QString badPort = failureOf(kDirect, kProxied, proxyOn("proxy.lan", "70000", std::nullopt));
    EXPECT_TRUE(badPort.contains("proxy port \"70000\" is not a number from 1 to 65535")) << badPort.toStdString();
    EXPECT_TRUE(badPort.contains("Tools > Settings"));

    // A proxied location without an http scheme fails only when the proxy is actually used.
    const QString notHttp = failureOf(kDirect, "skelmar.example.net/x", proxyOn("proxy.lan", "3128", 3128));
    EXPECT_TRUE(notHttp.contains("[bootstrap] proxy")) << notHttp.toStdString();

    // An empty location, a path with no host, and a port above 65535 all fail, and each message
    // names the direct setting.
    for (const QString& location : {QString(), QStringLiteral("/only/a/path"), QStringLiteral("host:99999/x")}) {
        const QString failure = failureOf(location, kProxied, ProxySettings{});
        EXPECT_TRUE(failure.contains("[bootstrap] direct")) << location.toStdString() << ": " << failure.toStdString();
    }
}
