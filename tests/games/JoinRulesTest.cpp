// Which listed games the user may join, and the exact line that says why not.
#include "games/GameAddress.h"
#include "gta2/Gta2NetworkWindow.h"
#include "games/JoinRules.h"

#include <gtest/gtest.h>

namespace {
// Builds a join request whose own nick is always "Joe"; localCode is the local release code and
// localText the local version text used in the refusal wording.
JoinRequest request(const QString& hostNick, const QString& hostVersion, const QString& localCode,
                    const QString& localText)
{
    JoinRequest r;
    r.hostNick = hostNick;
    r.hostVersion = hostVersion;
    r.ownNick = QStringLiteral("Joe");
    r.localVersion = localCode;
    r.localVersionText = localText;
    return r;
}

struct ReleaseCase {
    const char* host;
    const char* localCode;
    const char* localText;
    const char* refusal; // nullptr: the game can be joined
};

// In the refusals the local release is named from the code and text, and the host release as
// announced; host 9.6 with local code 3 is refused even though both begin with 9.6.
const ReleaseCase kReleaseCases[] = {
    {"9.6F", "3", "9.6.0.0", nullptr},
    {"10.5", "2", "10.5.0.0", nullptr},
    {"9.6", "0", "9.6.0.0", nullptr},
    {"10.5", "3", "9.6.0.0",
     "You have v9.6F ( free rockstar classics version ).  You need GTA2 v10.5 to join this game."},
    {"9.6", "3", "9.6.0.0",
     "You have v9.6F ( free rockstar classics version ).  You need GTA2 v9.6 to join this game."},
    {"9.6F", "0", "9.6.0.0", "You have v9.6.  You need v9.6F ( free rockstar classics version ) to join this game."},
    {"10.5", "1", "10.3.0.0", "You have v10.3.  You need GTA2 v10.5 to join this game."},
    // A build number other than 0.0 is another release, whatever the leading number says.
    {"10.5", "2", "10.5.0.1", "You have v10.5.  You need GTA2 v10.5 to join this game."},
};
} // namespace

TEST(JoinRules, ReleasesDecideWhetherAGameCanBeJoined)
{
    // A fixed English locale keeps the point in "v10.3" independent of the machine running the
    // tests.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const ReleaseCase& c : kReleaseCases) {
        const std::optional<QString> refusal = joinRefusal(
            request(QStringLiteral("Bob"), QLatin1String(c.host), QLatin1String(c.localCode), QLatin1String(c.localText)),
            english);
        SCOPED_TRACE(std::string(c.host) + " / " + c.localText);
        // value_or stands in "<joins>" so that an unexpected join shows as a readable mismatch
        // instead of dereferencing an empty optional.
        if (c.refusal)
            EXPECT_EQ(refusal.value_or(QStringLiteral("<joins>")), QLatin1String(c.refusal));
        else
            EXPECT_FALSE(refusal.has_value()) << refusal->toStdString();
    }
}

TEST(JoinRules, LocalNumberFollowsTheUsersNumberFormat)
{
    // In German the local release is written "10,3" while the host's "v10.5" stays as announced.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(joinRefusal(request(QStringLiteral("Bob"), QStringLiteral("10.5"), QStringLiteral("1"),
                                  QStringLiteral("10.3.0.0")),
                          german)
                  .value_or(QString()),
              QStringLiteral("You have v10,3.  You need GTA2 v10.5 to join this game."));
}

TEST(JoinRules, OwnGameAndOpenNetworkWindowComeBeforeTheRelease)
{
    {
        // The host is the user's own nick and the releases also differ, yet the own-game line is
        // the one expected, so that check comes first.
        JoinRequest r = request(QStringLiteral("Joe"), QStringLiteral("9.6"), QStringLiteral("2"), QStringLiteral("10.5.0.0"));
        r.networkWindowOpen = true;
        EXPECT_EQ(joinRefusal(r).value_or(QString()),
                  QStringLiteral("You can't join your own game.  You can play with yourself offline!"));
    }
    // "Joey" is somebody else, even though it begins with the user's nick.
    JoinRequest other = request(QStringLiteral("Joey"), QStringLiteral("10.5"), QStringLiteral("2"), QStringLiteral("10.5.0.0"));
    other.networkWindowOpen = true;
    EXPECT_EQ(joinRefusal(other).value_or(QString()),
              QStringLiteral("Close GTA2 network window before trying to join a new game"));
}

TEST(JoinRules, UnknownLocalReleaseIsRefusedWithWhatToDo)
{
    // Each code, together with an empty version text, must be refused rather than treated as a
    // known release.
    for (const char* code : {"", "-", "demo"}) {
        const std::optional<QString> refusal =
            joinRefusal(request(QStringLiteral("Bob"), QStringLiteral("10.5"), QLatin1String(code), QString()));
        ASSERT_TRUE(refusal.has_value()) << code;
        EXPECT_TRUE(refusal->contains(QStringLiteral("GTA2 folder"))) << refusal->toStdString();
    }
}

TEST(GameAddress, AcceptsAddressesAndHostNamesOnly)
{
    struct Case {
        const char* text;
        const char* address; // nullptr: refused
    };
    // The accepted addresses are trimmed of surrounding whitespace; the refused ones include an
    // octet above 255, three parts, a leading zero, a port, two addresses, a URL, a leading hyphen
    // and shell characters.
    const Case cases[] = {
        {"127.0.0.5", "127.0.0.5"},
        {" 192.168.0.10\n", "192.168.0.10"},
        {"gta2.example.net", "gta2.example.net"},
        {"host-1", "host-1"},
        {"", nullptr},
        {"256.1.1.1", nullptr},
        {"1.2.3", nullptr},
        {"01.2.3.4", nullptr},
        {"1.2.3.4:2300", nullptr},
        {"1.2.3.4 5.6.7.8", nullptr},
        {"http://1.2.3.4/", nullptr},
        {"-host", nullptr},
        {"a;rm -rf ~", nullptr},
        {"$(reboot)", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> address = gameAddressFromText(QString::fromUtf8(c.text));
        if (c.address)
            EXPECT_EQ(address.value_or(QStringLiteral("<refused>")), QLatin1String(c.address)) << c.text;
        else
            EXPECT_FALSE(address.has_value()) << c.text;
    }
    // A 300-character name must be refused even though it holds only letters.
    EXPECT_FALSE(gameAddressFromText(QString(300, u'a')).has_value());
    // The message for a bad address must include a sample address that shows the expected form.
    EXPECT_TRUE(badGameAddressMessage(QStringLiteral("1.2.3")).contains(QStringLiteral("192.168.0.10")));
}

namespace {
// Answers window searches from a list of titles that are "open", recording what was asked.
class TitledWindows : public ForeignWindows {
public:
    // open holds the titles treated as present; asked records every search in the order made.
    QStringList open;
    QStringList asked;
    Id find(const QString& title, bool allowPrefix) override
    {
        asked << title;
        EXPECT_FALSE(allowPrefix) << "GTA2's network window is matched by its whole title";
        const qsizetype i = open.indexOf(title);
        // The id is 100 plus the title's place in open, and 0 means that no window was found.
        return i < 0 ? 0 : Id(100 + i);
    }
    bool bringToFront(Id) override { return true; }
    bool sendAltC(Id) override { return true; }
};
} // namespace

TEST(Gta2NetworkWindow, FoundInAnyOfItsLanguagesInOrder)
{
    TitledWindows windows;
    // With nothing open the search returns 0 and has tried every title in the listed order.
    EXPECT_EQ(findGta2NetworkWindow(windows), 0u);
    EXPECT_EQ(windows.asked, gta2NetworkWindowTitles());
    // The second title is compared as Latin-1 bytes, which fixes how its accented character is
    // encoded.
    EXPECT_EQ(windows.asked.value(1).toLatin1(), QByteArray("GTA2 en r\xe9seau"));

    // Only the third title in the list is open, so the search finds it at place 0 in open, giving
    // id 100.
    windows.open = {QStringLiteral("Netzwerk GTA2")};
    windows.asked.clear();
    EXPECT_EQ(findGta2NetworkWindow(windows), 100u);
    EXPECT_EQ(windows.asked.size(), 3); // stops at the first title found
}
