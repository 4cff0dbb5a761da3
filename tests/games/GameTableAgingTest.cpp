#include "GameTableTestSupport.h"

using namespace gametest;

namespace {
QStringList ages(const GameTable& table)
{
    QStringList result;
    for (const GameRow& row : table.rowsForDisplay())
        result.append(gameRowCells(row).age);
    return result;
}
} // namespace

TEST(GameTableAging, AGameLivesThirtyTicksAndGoesOnTheThirtyFirst)
{
    GameTable table = tableWith({"Bob"});
    // Until the first tick the time column shows the stored age.
    EXPECT_EQ(gameRowCells(table.rowsForDisplay().at(0)).age, q("0"));

    AgingTickResult first = tick(table);
    EXPECT_FALSE(first.gameRemoved);
    EXPECT_EQ(first.timeToLive, QStringList({"29"}));

    for (int second = 2; second <= 30; ++second) {
        const AgingTickResult result = tick(table);
        ASSERT_FALSE(result.gameRemoved) << second;
        EXPECT_EQ(result.timeToLive, QStringList({QString::number(30 - second)})) << second;
    }
    EXPECT_EQ(gameRowCells(table.row(0)).age, q("30"));

    const AgingTickResult last = tick(table);
    EXPECT_TRUE(last.gameRemoved);
    EXPECT_EQ(last.removedName, q("Bob"));
    EXPECT_TRUE(last.timeToLive.isEmpty());
    EXPECT_TRUE(table.rowsForDisplay().isEmpty());
}

TEST(GameTableAging, AnAnnouncementStartsTheClockAgain)
{
    GameTable table = tableWith({"Bob"});
    for (int i = 0; i < 25; ++i)
        tick(table);
    table.recordAnnouncement(q("Bob"), q("10.5"), false, std::nullopt);
    EXPECT_EQ(ages(table), QStringList({"0"}));
    EXPECT_EQ(tick(table).timeToLive, QStringList({"29"}));
}

// Games that expire in the same second go on successive ticks: each tick ends at its first
// removal, and the games below are not aged that second.
TEST(GameTableAging, TheTickEndsAtTheFirstRemoval)
{
    // From the top: Ann announced 5 s ago; Bob, Cid and Dee 30 s ago.
    GameTable table;
    table.recordAnnouncement(q("Dee"), q("10.5"), false, std::nullopt);
    table.recordAnnouncement(q("Cid"), q("10.5"), false, std::nullopt);
    table.recordAnnouncement(q("Bob"), q("10.5"), true, std::nullopt);
    for (int i = 0; i < 25; ++i)
        tick(table);
    table.recordAnnouncement(q("Ann"), q("10.5"), false, std::nullopt);
    for (int i = 0; i < 5; ++i)
        tick(table);
    ASSERT_EQ(shownNames(table), QStringList({"Ann", "Bob (R)", "Cid", "Dee"}));
    ASSERT_EQ(ages(table), QStringList({"5", "30", "30", "30"}));

    const AgingTickResult first = tick(table);
    EXPECT_TRUE(first.gameRemoved);
    EXPECT_EQ(first.removedName, q("Bob (R)"));
    EXPECT_TRUE(first.timeToLive.isEmpty());
    // Ann aged before Bob went; Cid and Dee were not reached this second.
    EXPECT_EQ(shownNames(table), QStringList({"Ann", "Cid", "Dee"}));
    EXPECT_EQ(ages(table), QStringList({"6", "30", "30"}));

    const AgingTickResult second = tick(table);
    EXPECT_EQ(second.removedName, q("Cid"));
    EXPECT_EQ(shownNames(table), QStringList({"Ann", "Dee"}));
    EXPECT_EQ(ages(table), QStringList({"7", "30"}));

    const AgingTickResult third = tick(table);
    EXPECT_EQ(third.removedName, q("Dee"));
    EXPECT_EQ(shownNames(table), QStringList({"Ann"}));
    EXPECT_EQ(ages(table), QStringList({"8"}));
    EXPECT_EQ(table.row(1), GameRow{});

    EXPECT_EQ(tick(table).timeToLive, QStringList({"21"}));
}

TEST(GameTableAging, ExpiryTakesTheExpiredGameAndNotOneWithALongerNick)
{
    GameTable table = tableWith({"Bob"});
    for (int i = 0; i < 5; ++i)
        tick(table);
    table.recordAnnouncement(q("Bobby"), q("10.5"), false, std::nullopt); // listed above Bob
    for (int i = 0; i < 25; ++i)
        tick(table);
    ASSERT_EQ(ages(table), QStringList({"25", "30"}));

    const AgingTickResult result = tick(table);
    EXPECT_EQ(result.removedName, q("Bob"));
    EXPECT_EQ(shownNames(table), QStringList({"Bobby"}));
}

TEST(GameTableAging, OnlyShownGamesAge)
{
    GameTable table = tableOfNumberedGames(GameTable::RowCount);
    const AgingTickResult result = tick(table);
    EXPECT_EQ(result.timeToLive, QStringList(GameTable::ShownRowCount, q("29")));
    EXPECT_EQ(gameRowCells(table.row(GameTable::ShownRowCount - 1)).age, q("1"));
    EXPECT_EQ(gameRowCells(table.row(GameTable::RowCount - 1)).age, q("0")); // out of sight, not ageing

    // A tick with nothing shown changes nothing, and the empty rows never age.
    GameTable empty;
    const AgingTickResult none = empty.agingTick();
    EXPECT_FALSE(none.gameRemoved);
    EXPECT_TRUE(none.timeToLive.isEmpty());
    GameTable two = tableWith({"Ann", "Bob"});
    EXPECT_EQ(two.agingTick().timeToLive, QStringList({"29", "29"}));
    EXPECT_EQ(two.row(2), GameRow{});
}

TEST(GameTableAging, TheLastGameExpiringEmptiesTheTable)
{
    GameTable table = tableWith({"Bob"});
    for (int i = 0; i < 30; ++i)
        tick(table);
    table.addOwnGame(q("Me"), false, q("10.5"), q("Germany")); // own game on top, then Bob
    for (int i = 0; i < 30; ++i)
        tick(table);
    // Bob went on the first of these ticks; the own game has now reached 30.
    EXPECT_EQ(shownNames(table), QStringList({"Me"}));
    EXPECT_EQ(ages(table), QStringList({"30"}));
    EXPECT_TRUE(tick(table).gameRemoved);
    EXPECT_EQ(allNames(table), QStringList(GameTable::RowCount, QString()));
}
