/*
 * Checks how reply fields become lobby settings and how those settings are vetted.
 * applyBootstrapFields starts from kDefaults and replaces each default whose field is present with
 * a value derived from that field. It passes any field it cannot convert to a callback as an
 * AppError. lobbyValuesProblem returns an empty string for acceptable values and a message
 * otherwise. lobbyPortNumber turns port text into a number or nullopt.
 */
#include "common/AppError.h"
#include "discovery/BootstrapLobbyValues.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// The aggregate order is channel, key, host, port, as the refused-value cases below show.
const LobbyValues kDefaults{"skelmar", "abc", "irc.skelmar.example.net", "6667"};

// With no list given, reported failures are dropped.
LobbyValues apply(const BootstrapFields& fields, QStringList* failures = nullptr)
{
    return applyBootstrapFields(fields, kDefaults, [failures](const AppError& e) {
        if (failures)
            *failures << e.description();
    });
}
} // namespace

TEST(BootstrapLobbyValues, FieldsOfTheReplyReplaceOnlyTheirOwnDefault)
{
    BootstrapFields keyOnly;
    keyOnly.current = true;
    keyOnly.channelKey = "yzb";
    const LobbyValues a = apply(keyOnly);
    // The key is not copied as written: "yzb" in the reply gives "xya", and unset fields keep
    // their defaults.
    EXPECT_EQ(a.channelKey, "xya");
    EXPECT_EQ(a.channel, kDefaults.channel);
    EXPECT_EQ(a.host, kDefaults.host);
    EXPECT_EQ(a.port, kDefaults.port);

    BootstrapFields all = keyOnly;
    // A present but empty field still replaces its default, here giving an empty key.
    all.channelKey = "";
    all.channelName = "mpccz";
    all.lobbyHost = "238/1/1/2";
    all.lobbyPort = "7779";
    const LobbyValues b = apply(all);
    EXPECT_EQ(b.channelKey, "");
    EXPECT_EQ(b.channel, "lobby");
    EXPECT_EQ(b.host, "127.0.0.1");
    EXPECT_EQ(b.port, "6668");
}

TEST(BootstrapLobbyValues, AFieldThatCannotBeUnscrambledIsReportedAndTheOthersStillApply)
{
    BootstrapFields fields;
    fields.current = true;
    fields.channelKey = QStringLiteral("bc") + QChar(0);
    fields.lobbyHost = "mpdbmiptu";
    QStringList failures;
    const LobbyValues v = apply(fields, &failures);
    // Only the key field fails, and its description mentions code 0; the host field is still
    // applied.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("code 0"));
    EXPECT_EQ(v.channelKey, "ab");
    EXPECT_EQ(v.host, "localhost");
}

TEST(BootstrapLobbyValues, ValuesThatWouldChangeAnIrcLineAreRefused)
{
    struct Case {
        const char* name;
        LobbyValues values;
        const char* complaint; // empty: acceptable
    };
    const Case cases[] = {
        {"defaults", kDefaults, ""},
        {"empty key", {"skelmar", "", "h", "1"}, ""},
        {"highest port", {"skelmar", "abc", "h", "65535"}, ""},
        {"line break in the channel", {"a\r\nQUIT", "abc", "h", "6667"}, "channel name contains blanks or control"},
        {"blank in the key", {"skelmar", "a b", "h", "6667"}, "channel key contains blanks or control"},
        {"NUL in the host", {"skelmar", "abc", QStringLiteral("h") + QChar(0) + "x", "6667"}, "lobby server name contains"},
        {"empty host", {"skelmar", "abc", "", "6667"}, "lobby server name is empty"},
        {"port zero", {"skelmar", "abc", "h", "0"}, "lobby port \"0\" is not a number from 1 to 65535"},
        {"port too large", {"skelmar", "abc", "h", "65536"}, "lobby port \"65536\""},
        {"signed port", {"skelmar", "abc", "h", "+80"}, "lobby port \"+80\""},
        {"port with a tab", {"skelmar", "abc", "h", "6667\t"}, "lobby port \"(unreadable)\""},
        {"empty port", {"skelmar", "abc", "h", ""}, "lobby port \"\""},
    };
    for (const Case& c : cases) {
        const QString problem = lobbyValuesProblem(c.values);
        // An empty complaint string marks values that must pass with no message at all.
        if (*c.complaint == 0) {
            EXPECT_TRUE(problem.isEmpty()) << c.name << ": " << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(QLatin1String(c.complaint))) << c.name << ": " << problem.toStdString();
            EXPECT_TRUE(problem.contains("skelmar.ini")) << c.name << ": the message says where to look";
        }
    }
}

TEST(BootstrapLobbyValues, PortNumbers)
{
    // Up to five digits, leading zeros included, are accepted; a sixth character, a blank, a sign
    // or a value above 65535 gives nullopt.
    EXPECT_EQ(lobbyPortNumber("6667"), quint16(6667));
    EXPECT_EQ(lobbyPortNumber("00080"), quint16(80));
    EXPECT_EQ(lobbyPortNumber("1"), quint16(1));
    EXPECT_EQ(lobbyPortNumber("000080"), std::nullopt); // longer than any port is written
    EXPECT_EQ(lobbyPortNumber(" 80"), std::nullopt);
    EXPECT_EQ(lobbyPortNumber("-1"), std::nullopt);
    EXPECT_EQ(lobbyPortNumber("99999"), std::nullopt);
}
