// skelmar.ini as the program reads it: each value when asked (so an edit counts from its next
// use), the words that switch TLS and reconnecting, a CA file beside the ini, and no file at all.
#include "common/Configuration.h"
#include "support/IniFileWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class ConfigurationTest : public ::testing::Test {
protected:
    void write(const QByteArray& text) { ASSERT_TRUE(writeIniFile(home.filePath(QStringLiteral("skelmar.ini")), text)); }

    QTemporaryDir home;
    const Configuration configuration = Configuration::ofHome(home.path());
};
} // namespace

TEST_F(ConfigurationTest, AnEditCountsFromTheNextRead)
{
    EXPECT_EQ(configuration.lobbyHost(), QStringLiteral("irc.skelmar.example.net")) << "no file: the built-in value";
    write("[lobby]\nhost = 127.0.0.7\n");
    EXPECT_EQ(configuration.lobbyHost(), QStringLiteral("127.0.0.7"));
    // A copy reads the same file: whoever was handed one sees the edit too.
    const Configuration copy = configuration;
    write("[lobby]\nhost = 127.0.0.8\n");
    EXPECT_EQ(copy.lobbyHost(), QStringLiteral("127.0.0.8"));
}

TEST_F(ConfigurationTest, TlsAndReconnectReadTheirWordsAndATypoIsNeither)
{
    struct Case {
        const char* written;
        std::optional<bool> tls;
        bool reconnect;
    };
    const Case cases[] = {
        {"yes", true, true}, {"On", true, true},     {"1", true, true},     {"no", false, false},
        {"OFF", false, false}, {"0", false, false}, {"", false, true},     {"yse", std::nullopt, true},
    };
    for (const Case& c : cases) {
        write(QByteArray("[lobby]\ntls = ") + c.written + "\nreconnect = " + c.written + "\n");
        EXPECT_EQ(configuration.lobbyTls(), c.tls) << c.written;
        EXPECT_EQ(configuration.lobbyReconnect(), c.reconnect) << c.written;
    }
    EXPECT_EQ(configuration.lobbyTlsText(), QStringLiteral("yse")) << "the value as written, for the message";
}

TEST_F(ConfigurationTest, ARelativeCaFileIsTakenFromTheIniFolder)
{
    write("[lobby]\ntls_ca = certs/community.pem\n");
    EXPECT_EQ(configuration.lobbyTlsCa(), QDir(home.path()).absoluteFilePath(QStringLiteral("certs/community.pem")));
    write("[lobby]\ntls_ca = /etc/ssl/community.pem\n");
    EXPECT_EQ(configuration.lobbyTlsCa(), QStringLiteral("/etc/ssl/community.pem"));
    write("[lobby]\ntls_ca =\n");
    EXPECT_EQ(configuration.lobbyTlsCa(), QString());
}

TEST(Configuration, BuiltInDefaultsReadNoFile)
{
    const Configuration defaults = Configuration::builtInDefaults();
    EXPECT_EQ(defaults.iniPath(), QString());
    EXPECT_EQ(defaults.gta2Runner(), QStringLiteral("wine"));
    EXPECT_EQ(defaults.reportNick(), QStringLiteral("Brannoc"));
    EXPECT_EQ(defaults.lobbyTls(), std::optional<bool>(false));
    EXPECT_EQ(defaults.lobbyTlsCa(), QString());
}
