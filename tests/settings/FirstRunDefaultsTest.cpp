#include "SettingsTestFixture.h"
#include "platform/DesktopLocale.h"
#include "settings/FirstRunDefaults.h"

namespace {

TEST(FirstRunProxyValue, SplitsAtTheFirstColon)
{
    const struct {
        const char* value;
        const char* server;
        const char* port;
    } cases[] = {
        {"proxy.example:3128", "proxy.example", "3128"},
        {"proxy.example", "proxy.example", ""}, // nothing to split: all of it names the server
        {"a:1:2", "a", "1:2"},
        {":8080", "", "8080"},
    };
    for (const auto& c : cases) {
        const FirstRunProxy p = splitProxyValue(QString::fromLatin1(c.value));
        EXPECT_EQ(p.server, QString::fromLatin1(c.server)) << c.value;
        EXPECT_EQ(p.port, QString::fromLatin1(c.port)) << c.value;
    }
}

TEST(FirstRunProxyUrl, ReadsHostAndPortOfAnHttpProxy)
{
    const struct {
        const char* url;
        const char* server;
        const char* port;
    } cases[] = {
        {"http://proxy.example:3128/", "proxy.example", "3128"},
        {"HTTP://proxy.example:3128", "proxy.example", "3128"},
        {"proxy.example:8080", "proxy.example", "8080"},
        {"http://proxy.example/", "proxy.example", "80"},
        {"  http://10.0.0.1:3128  ", "10.0.0.1", "3128"},
    };
    for (const auto& c : cases) {
        const std::optional<FirstRunProxy> p = proxyFromUrl(QString::fromLatin1(c.url));
        ASSERT_TRUE(p) << c.url;
        EXPECT_EQ(p->server, QString::fromLatin1(c.server)) << c.url;
        EXPECT_EQ(p->port, QString::fromLatin1(c.port)) << c.url;
        EXPECT_EQ(p->enable.toNumber(), 1) << c.url;
    }
}

TEST(FirstRunProxyUrl, DropsTheCredentialsOfTheUrl)
{
    const std::optional<FirstRunProxy> p = proxyFromUrl(QStringLiteral("http://alice:s3cret@proxy.example:3128/"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->server, QStringLiteral("proxy.example"));
    EXPECT_EQ(p->port, QStringLiteral("3128"));
    EXPECT_FALSE(p->server.contains(QStringLiteral("s3cret")) || p->port.contains(QStringLiteral("s3cret")));
}

TEST(FirstRunProxyUrl, RefusesWhatIsNoHttpProxy)
{
    for (const char* url : {"", "   ", "socks5://proxy.example:1080", "https://proxy.example:443", "http://:3128",
                            "http://proxy example:3128"})
        EXPECT_FALSE(proxyFromUrl(QString::fromLatin1(url))) << '"' << url << '"';
}

TEST(FirstRunLocale, TerritoryOfPosixLocaleNames)
{
    const struct {
        const char* name;
        const char* territory;
    } cases[] = {
        {"en_US.UTF-8", "US"}, {"de_DE", "DE"}, {"ko_KR.eucKR", "KR"}, {"sr_RS@latin", "RS"}, {"ast_ES.UTF-8", "ES"},
        {"en-gb", "GB"},       {"C", ""},       {"POSIX", ""},         {"C.UTF-8", ""},       {"en", ""},
        {"es_419", ""},        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(territoryCodeOfLocaleName(QString::fromLatin1(c.name)), QString::fromLatin1(c.territory)) << c.name;
}

TEST(FirstRunLocale, LocaleVariablesCountInTheirUsualPrecedence)
{
    ScopedEnvironment env;
    env.set("LC_ALL", "de_DE.UTF-8");
    env.set("LC_MESSAGES", "fr_FR.UTF-8");
    env.set("LANG", "en_US.UTF-8");
    EXPECT_EQ(desktopTerritoryCode(), QStringLiteral("DE"));
    env.unset("LC_ALL");
    EXPECT_EQ(desktopTerritoryCode(), QStringLiteral("FR"));
    env.unset("LC_MESSAGES");
    EXPECT_EQ(desktopTerritoryCode(), QStringLiteral("US"));
}

TEST(FirstRunLocale, LowerCaseProxyVariableWins)
{
    ScopedEnvironment env;
    env.set("http_proxy", "http://lower:1");
    env.set("HTTP_PROXY", "http://upper:2");
    EXPECT_EQ(desktopHttpProxy(), QStringLiteral("http://lower:1"));
    env.unset("http_proxy");
    EXPECT_EQ(desktopHttpProxy(), QStringLiteral("http://upper:2"));
}

using FirstRunSources = SettingsTest;

TEST_F(FirstRunSources, StoredNationComesBeforeTheLocale)
{
    cRegistry reg(*store);
    env.set("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(firstRunNation(reg), QStringLiteral("244"));

    storeNation(QStringLiteral("94"));
    EXPECT_EQ(firstRunNation(reg), QStringLiteral("94"));
}

TEST_F(FirstRunSources, LocaleGivesTheNationOfItsTerritory)
{
    cRegistry reg(*store);
    const struct {
        const char* locale;
        const char* nation;
    } cases[] = {{"en_US.UTF-8", "244"}, {"de_DE.UTF-8", "94"}, {"ko_KR.UTF-8", "134"}, {"pt_AO.UTF-8", ""}, {"C", ""}};
    for (const auto& c : cases) {
        env.set("LC_ALL", c.locale);
        EXPECT_EQ(firstRunNation(reg), QString::fromLatin1(c.nation)) << c.locale;
    }
}

TEST_F(FirstRunSources, StoredProxyComesBeforeTheEnvironment)
{
    cRegistry reg(*store);
    env.set("http_proxy", "http://from-env:3128/");

    std::optional<FirstRunProxy> p = firstRunProxy(reg);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->server, QStringLiteral("from-env"));

    store->putText(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), QStringLiteral("stored:8000"));
    p = firstRunProxy(reg);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->server, QStringLiteral("stored"));
    EXPECT_EQ(p->port, QStringLiteral("8000"));
    EXPECT_TRUE(p->enable.isEmpty()) << "no ProxyEnable stored, so the switch reads as missing";
}

// A stored server of "1" or "" sets no proxy; off Windows the environment may still name one.
TEST_F(FirstRunSources, UnusableStoredProxyFallsBackToTheEnvironment)
{
    cRegistry reg(*store);
    for (const char* stored : {"1", " 1 ", ""}) {
        store->putText(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), QString::fromLatin1(stored));
        EXPECT_FALSE(firstRunProxy(reg)) << '"' << stored << '"';
    }
    store->putDword(hkey::CurrentUser, InternetKey, QStringLiteral("ProxyServer"), 1);
    EXPECT_FALSE(firstRunProxy(reg));

    env.set("HTTP_PROXY", "proxy.example:3128");
    const std::optional<FirstRunProxy> p = firstRunProxy(reg);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->server, QStringLiteral("proxy.example"));
}

} // namespace
