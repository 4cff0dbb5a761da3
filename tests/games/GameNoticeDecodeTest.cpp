#include "games/GameNotices.h"

#include <gtest/gtest.h>

namespace {
std::string describe(const std::optional<Announcement>& a)
{
    if (!a)
        return "ignored";
    return a->versionText.toStdString() + (a->behindRouter ? " router" : " direct") + " country "
           + (a->countryIndex ? std::to_string(*a->countryIndex) : std::string("none"));
}
} // namespace

TEST(ClassifyNotice, OnlyTheEndOfTheParameterTextDecides)
{
    const struct {
        const char* params;
        NoticeKind kind;
    } cases[] = {
        {"Bob :J", NoticeKind::Join},
        {"Bob :JR", NoticeKind::JoinBehindRouter},
        {"#lobby :C", NoticeKind::Close},
        {"#lobby :24C", NoticeKind::PossibleAnnouncement},
        {"#lobby :2C", NoticeKind::PossibleAnnouncement}, // a country ending in C is no close
        {"#lobby :see you at the meeting J", NoticeKind::Join},
        {"#lobby :ABC", NoticeKind::PossibleAnnouncement},
        {"#lobby :j", NoticeKind::PossibleAnnouncement},
        {"#lobby :c", NoticeKind::PossibleAnnouncement},
        {"#lobby :Jr", NoticeKind::PossibleAnnouncement},
        {"C", NoticeKind::PossibleAnnouncement},
        {"", NoticeKind::PossibleAnnouncement},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyNotice(QString::fromUtf8(c.params)), c.kind) << c.params;
}

TEST(JoinNoticeChatText, NamesTheJoiningPlayerAndTheRouterMark)
{
    EXPECT_EQ(joinNoticeChatText(QStringLiteral("Bob"), false), QStringLiteral("Bob is trying to join your game"));
    EXPECT_EQ(joinNoticeChatText(QStringLiteral("Bob"), true), QStringLiteral("Bob (R) is trying to join your game"));
}

TEST(DecodeAnnouncement, BodiesAsTheyArrive)
{
    const std::optional<int> none;
    const struct {
        const char* body;
        std::optional<Announcement> expected;
    } cases[] = {
        {"24C", Announcement{"10.5", false, 76}},
        {"24CR", Announcement{"10.5", true, 76}},
        {"0AR", Announcement{"9.6", true, 10}}, // one-letter country behind a router
        {"05R", Announcement{"9.6", true, none}},
        {"05", Announcement{"9.6", false, none}}, // one-digit countries are never accepted
        {"2A", Announcement{"10.5", false, 10}},
        {"2F", Announcement{"10.5", false, 15}},
        {"2R", Announcement{"10.5", true, none}}, // the mark is no country
        {"2F0", Announcement{"10.5", false, none}}, // 240 is past the table
        {"2EF", Announcement{"10.5", false, 239}},
        {"1EFR", Announcement{"10.3", true, 239}},
        {"1FFR", Announcement{"10.3", true, none}},
        {"210", Announcement{"10.5", false, 16}}, // a trailing 0 is fine in two digits
        {"20A", Announcement{"10.5", false, none}}, // a leading 0 is not
        {"24c", Announcement{"10.5", false, none}}, // lower case is no hexadecimal
        {"2Ar", Announcement{"10.5", false, none}}, // nor is a lower-case mark a mark
        {"2-R", Announcement{"10.5", true, none}},
        {"1-", Announcement{"10.3", false, none}},
        {"2 A", Announcement{"10.5", false, none}},
        {"3", Announcement{"9.6F", false, none}},
        {"0", Announcement{"9.6", false, none}},
        {"4A1", std::nullopt}, // no such release
        {"A", std::nullopt},
        {"", std::nullopt},
        {"24C1R", std::nullopt}, // too long
        {"2ABC", std::nullopt},  // four characters need the mark
        {"24Cr", std::nullopt},
        {"24CRR", std::nullopt},
        {"0123456789ABCDEF", std::nullopt},
        {"*** Looking up your hostname...", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString params = QStringLiteral("#lobby :") + QString::fromUtf8(c.body);
        EXPECT_EQ(describe(decodeAnnouncement(params)), describe(c.expected)) << "body " << c.body;
    }
}

TEST(DecodeAnnouncement, TheBodyStartsAfterTheFirstColon)
{
    EXPECT_EQ(describe(decodeAnnouncement(QStringLiteral("Bob :24C"))), "10.5 direct country 76");
    EXPECT_EQ(describe(decodeAnnouncement(QStringLiteral(":24C"))), "10.5 direct country 76");
    // A colon inside the body makes it a different, unreadable body.
    EXPECT_EQ(describe(decodeAnnouncement(QStringLiteral("#lobby :2:4C"))), "ignored");
    // Without any colon there is no body: the target is never read as one.
    EXPECT_EQ(describe(decodeAnnouncement(QStringLiteral("24C"))), "ignored");
    EXPECT_EQ(describe(decodeAnnouncement(QStringLiteral("#lobby 24C"))), "ignored");
    EXPECT_EQ(describe(decodeAnnouncement(QString())), "ignored");
}

TEST(DecodeAnnouncement, ServerNoticesChatAndForeignTextAreNoGames)
{
    const struct {
        const char* params;
        const char* decoded;
    } cases[] = {
        {"AUTH :*** Looking up your hostname...", "ignored"},
        {"* :*** Your host is irc.test.local, running version ngircd", "ignored"},
        {"#lobby :hello everyone", "ignored"},
        {"#lobby :\xc3\x84\xc3\x96\xc3\x9c", "ignored"}, // non-ASCII where the release code goes
        {"#lobby :1\xc3\x84", "10.3 direct country none"},  // non-ASCII country
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(decodeAnnouncement(QString::fromUtf8(c.params))), c.decoded) << c.params;
}

TEST(AnnouncerHost, IsTheHostPartOfTheLinePrefix)
{
    const struct {
        const char* line;
        const char* host;
    } cases[] = {
        {":bob!~bobuser@127.0.0.1 NOTICE #lobby :24C", "127.0.0.1"},
        {":bob!u@host.example NOTICE #lobby :24C", "host.example"},
        {":bob!u@host.example", "host.example"},
        {":irc.test.local NOTICE * :24C", ""},
        {":bob!u NOTICE #lobby :a@b.example", ""}, // an address in the text is not the sender's
        {":bob!u@ NOTICE #lobby :3", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(announcerHost(QString::fromUtf8(c.line)), QString::fromUtf8(c.host)) << c.line;
}
