/*
 * Tests the sending side of the game notices against the receiving side's decoders.
 * announcementBody joins the release code, the country code and an optional "R" for a router.
 * countryCodeForAnnouncement drops only the stored no-country forms. Every stored country is
 * round-tripped through decodeAnnouncement, each notice builder is checked against classifyNotice,
 * and the four release codes are mapped to their texts.
 */
#include "games/GameNotices.h"
#include "games/GameVersionCodes.h"
#include "settings/CountryTable.h"

#include <gtest/gtest.h>

TEST(AnnouncementBody, ReleaseThenCountryThenRouterMark)
{
    // The body is the release code, then the country exactly as stored, then "R" when behind a
    // router: "2", "E1", true gives "2E1R". A country such as "-" is passed through unchecked.
    const struct {
        const char* version;
        const char* country;
        bool behindRouter;
        const char* body;
    } cases[] = {
        {"2", "4C", false, "24C"},
        {"2", "4C", true, "24CR"},
        {"0", "5", true, "05R"},
        {"3", "", false, "3"},
        {"1", "-", false, "1-"},
        {"2", "E1", true, "2E1R"},
        // The stored "no country", in both of its hexadecimal forms, is sent as no country.
        {"2", "FFFFFFFF", false, "2"},
        {"2", "FFFF", false, "2"},
        {"0", "FFFF", true, "0R"},
        {"0", "FFFFFFFF", true, "0R"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(announcementBody(QString::fromUtf8(c.version), QString::fromUtf8(c.country), c.behindRouter),
                  QString::fromUtf8(c.body))
            << c.version << " " << c.country << " " << c.behindRouter;
}

TEST(AnnouncementBody, OnlyTheStoredNoCountryIsDropped)
{
    // The match is exact and case-sensitive: "ffff", "FFF", "FFFFF" and a trailing blank are all
    // sent as stored.
    const struct {
        const char* stored;
        const char* sent;
    } cases[] = {
        {"FFFFFFFF", ""}, {"FFFF", ""}, {"", ""}, {"-", "-"}, {"0", "0"}, {"EF", "EF"},
        {"ffff", "ffff"}, {"FFF", "FFF"}, {"FFFFF", "FFFFF"}, {"FFFFFFFF ", "FFFFFFFF "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countryCodeForAnnouncement(QString::fromUtf8(c.stored)), QString::fromUtf8(c.sent)) << c.stored;
}

// What one copy sends, another must read back: every country a host can store, with and
// without the router mark, against the receiving side's decoder.
TEST(AnnouncementBody, EveryStoredCountryReadsBackOnTheOtherSide)
{
    // Runs every table index, each with and without the router mark. The "#lobby :" prefix is
    // needed because the decoder reads the body only after the first colon.
    for (bool behindRouter : {false, true}) {
        for (int index = 0; index < CountryCount; ++index) {
            const QString body = announcementBody(QStringLiteral("2"), countryCodeOfIndex(index), behindRouter);
            const std::optional<Announcement> got = decodeAnnouncement(QStringLiteral("#lobby :") + body);
            ASSERT_TRUE(got.has_value()) << body.toStdString();
            // Release code "2" must read back as "10.5".
            EXPECT_EQ(got->versionText, QStringLiteral("10.5"));
            EXPECT_EQ(got->behindRouter, behindRouter) << body.toStdString();
            // Countries 0 to 9 travel as one digit, which no copy has ever accepted.
            const std::optional<int> expected = index >= 10 ? std::optional<int>(index) : std::nullopt;
            EXPECT_EQ(got->countryIndex, expected) << body.toStdString();
        }
    }
}

TEST(AnnouncementBody, AHostWithNoCountryIsStillSeenByEveryone)
{
    // countryCodeOfIndex(-1) gives a no-country form, which is dropped, so the body is only "1" or
    // "1R" and decodes as "10.3" with no country.
    for (const QString& stored : {countryCodeOfIndex(-1), QStringLiteral("FFFF")}) {
        for (bool behindRouter : {false, true}) {
            const QString body = announcementBody(QStringLiteral("1"), stored, behindRouter);
            const std::optional<Announcement> got = decodeAnnouncement(QStringLiteral("#lobby :") + body);
            ASSERT_TRUE(got.has_value()) << stored.toStdString() << " " << behindRouter;
            EXPECT_EQ(got->versionText, QStringLiteral("10.3"));
            EXPECT_EQ(got->behindRouter, behindRouter);
            EXPECT_FALSE(got->countryIndex.has_value());
        }
    }
}

TEST(NoticeLines, AreSortedBackIntoTheirKindByTheReceiver)
{
    const struct {
        QString line;
        const char* sent;
        NoticeKind received;
    } cases[] = {
        {announcementNotice(QStringLiteral("#lobby"), QStringLiteral("24C")), "NOTICE #lobby :24C",
         NoticeKind::PossibleAnnouncement},
        {joinNotice(QStringLiteral("Bob"), false), "NOTICE Bob :J", NoticeKind::Join},
        {joinNotice(QStringLiteral("Bob"), true), "NOTICE Bob :JR", NoticeKind::JoinBehindRouter},
        {closeNotice(QStringLiteral("#lobby")), "NOTICE #lobby :C", NoticeKind::Close},
    };
    // Each builder must produce exactly the sent line. For example, joinNotice("Bob", true) gives
    // "NOTICE Bob :JR", which the receiver classifies as JoinBehindRouter.
    for (const auto& c : cases) {
        EXPECT_EQ(c.line, QString::fromUtf8(c.sent));
        // The server hands the receiver everything after the command word.
        const QString params = c.line.mid(QStringLiteral("NOTICE ").size());
        EXPECT_EQ(classifyNotice(params), c.received) << c.sent;
    }
}

TEST(VersionCodes, FourReleasesTravelAsOneCharacter)
{
    const struct {
        const char* code;
        const char* text; // nullptr: no release other copies would accept
    } cases[] = {
        {"0", "9.6"}, {"1", "10.3"}, {"2", "10.5"}, {"3", "9.6F"},
        {"4", nullptr}, {"demo", nullptr}, {"-", nullptr}, {"", nullptr}, {"00", nullptr}, {"2 ", nullptr},
    };
    // Only the single characters "0" to "3" map to a release; "4", "00" and "2 " do not.
    // ownGameVersionText gives the same text, or "-" when the code maps to none.
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        const std::optional<QString> text = versionTextOfCode(code);
        if (c.text) {
            EXPECT_EQ(text, std::optional<QString>(QString::fromUtf8(c.text))) << c.code;
            EXPECT_EQ(ownGameVersionText(code), QString::fromUtf8(c.text)) << c.code;
        } else {
            EXPECT_FALSE(text.has_value()) << c.code;
            EXPECT_EQ(ownGameVersionText(code), QStringLiteral("-")) << c.code;
        }
    }
}
