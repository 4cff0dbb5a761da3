// Which events raise an attention signal, with which sound and tooltip.
#include "desktop/AlertRules.h"

#include <gtest/gtest.h>

namespace {
// A user watching Germany (index 80) and France (index 73), alerting for games within 150 ms.
AlertSettings watching()
{
    AlertSettings s;
    s.flash1 = 1;
    s.sound1 = 1;
    s.location1Index = 80;
    s.location1Text = "Germany";
    s.flash2 = 1;
    s.sound2 = 1;
    s.location2Index = 73;
    s.location2Text = "France";
    s.flash3 = 1;
    s.sound3 = 1;
    s.pingThresholdText = "150";
    return s;
}

const Alert germany{true, alert_sounds::CountryOne, "Skelmar, bob has hosted ( Germany )"};
const Alert france{true, alert_sounds::CountryTwo, "Skelmar, bob has hosted ( France )"};
Alert close(const QString& ping) { return {true, alert_sounds::CloseGame, "Skelmar, bob has hosted ( " + ping + " ms )"}; }
} // namespace

TEST(AlertRules, AnnouncementsRaiseTheAlertsOfTheirCountryAndPing)
{
    struct Case {
        const char* what;
        std::optional<int> country;
        std::optional<int> ping;
        std::vector<Alert> expected;
    };
    const Case cases[] = {
        {"first country, no ping answer", 80, std::nullopt, {germany}},
        {"second country", 73, std::nullopt, {france}},
        {"other country, close host", 5, 40, {close("40")}},
        {"first country and close: both, the close one last", 80, 40, {germany, close("40")}},
        {"a ping equal to the threshold is close", std::nullopt, 150, {close("150")}},
        {"one above is not", std::nullopt, 151, {}},
        {"no valid country, no answer", std::nullopt, std::nullopt, {}},
        {"a ping of 0 counts as no answer", std::nullopt, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(announcementAlerts(watching(), true, "bob", c.country, c.ping), c.expected) << c.what;
}

TEST(AlertRules, TheSecondCountryIsOnlyAskedWhenTheFirstDoesNotClaimTheGame)
{
    AlertSettings both = watching();
    both.location2Index = 80; // both lists on the same country
    EXPECT_EQ(announcementAlerts(both, true, "bob", 80, std::nullopt), std::vector<Alert>{germany});
    // Window up: the first list claims the game and does nothing; the second is not looked at.
    EXPECT_TRUE(announcementAlerts(both, false, "bob", 80, std::nullopt).empty());

    // A first list that is not flashing (or greyed, state 2) leaves the game to the second.
    for (int flash1 : {0, 2}) {
        AlertSettings s = both;
        s.flash1 = flash1;
        EXPECT_EQ(announcementAlerts(s, true, "bob", 80, std::nullopt),
                  std::vector<Alert>({{true, alert_sounds::CountryTwo, "Skelmar, bob has hosted ( France )"}}))
            << flash1;
    }
}

TEST(AlertRules, CountryAlertsNeedBoxesCheckedExactlyCloseAlertsAnyNonZeroState)
{
    AlertSettings greyed = watching();
    greyed.flash1 = 2;
    greyed.flash2 = 2;
    greyed.flash3 = 2;
    greyed.sound3 = 2;
    // Greyed country boxes do not alert; a greyed close box does, with its sound.
    EXPECT_EQ(announcementAlerts(greyed, true, "bob", 80, 40), std::vector<Alert>{close("40")});

    AlertSettings quiet = watching();
    quiet.sound1 = 2;
    quiet.sound3 = 0;
    const std::vector<Alert> alerts = announcementAlerts(quiet, true, "bob", 80, 40);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_FALSE(alerts[0].soundWanted); // sound1 greyed is not checked (1)
    EXPECT_FALSE(alerts[1].soundWanted);

    AlertSettings noClose = watching();
    noClose.flash3 = 0;
    EXPECT_TRUE(announcementAlerts(noClose, true, "bob", std::nullopt, 40).empty());
}

TEST(AlertRules, NothingAlertsWhileTheWindowIsUp)
{
    EXPECT_TRUE(announcementAlerts(watching(), false, "bob", 80, 40).empty());
    EXPECT_TRUE(announcementAlerts(watching(), false, "bob", 73, 40).empty());
    EXPECT_FALSE(joinAlert(watching(), false, "carol", "me", 40));
}

TEST(AlertRules, ThresholdTextIsReadLikeANumberPrefix)
{
    AlertSettings s = watching();
    s.pingThresholdText = "200ms";
    EXPECT_EQ(announcementAlerts(s, true, "bob", std::nullopt, 180).size(), 1u);
    s.pingThresholdText = "";
    EXPECT_TRUE(announcementAlerts(s, true, "bob", std::nullopt, 1).empty());
}

TEST(AlertRules, AJoinerMustAnswerStrictlyWithinTheThreshold)
{
    struct Case {
        const char* nick;
        const char* own;
        std::optional<int> ping;
        bool alerts;
    };
    const Case cases[] = {
        {"carol", "me", 149, true},
        {"carol", "me", 150, false},
        {"carol", "me", std::nullopt, false},
        {"carol", "me", 0, false}, // 0 ms is no answer either
        {"me", " me ", 20, false}, // our own join: the nick box is trimmed
        {"Me", "me", 20, true},    // nicks compare exactly
    };
    for (const Case& c : cases) {
        const std::optional<Alert> alert = joinAlert(watching(), true, c.nick, c.own, c.ping);
        EXPECT_EQ(alert.has_value(), c.alerts) << c.nick << " " << c.ping.value_or(-1);
    }
    EXPECT_EQ(joinAlert(watching(), true, "carol", "me", 149),
              (Alert{true, alert_sounds::CloseJoiner, "Skelmar, carol has joined ( 149 ms )"}));

    AlertSettings s = watching();
    s.flash3 = 0;
    EXPECT_FALSE(joinAlert(s, true, "carol", "me", 20));
    s.flash3 = 2;
    s.sound3 = 0;
    EXPECT_EQ(joinAlert(s, true, "carol", "me", 20)->soundWanted, false);
}
