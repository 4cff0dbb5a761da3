#include "GameTableTestSupport.h"

#include "settings/CountryTable.h"

using namespace gametest;

TEST(GameTableRecord, ANewGameGoesOnTopWithItsReleaseCountryAndRouterMark)
{
    GameTable table = tableWith({"Ann", "Cid"});
    ASSERT_TRUE(table.recordAnnouncement(q("Bob"), q("9.6F"), true, 225));

    EXPECT_EQ(shownNames(table), QStringList({"Bob (R)", "Ann", "Cid"}));
    EXPECT_EQ(gameRowCells(table.row(0)), (GameCells{"Bob (R)", "9.6F", "United States", "0", "-"}));

    ASSERT_TRUE(table.recordAnnouncement(q("Dee"), q("10.3"), false, std::nullopt));
    EXPECT_EQ(gameRowCells(table.row(0)), (GameCells{"Dee", "10.3", "-", "0", "-"}));
    EXPECT_EQ(gameRowCells(table.row(0)).country, q("-"));
}

TEST(GameTableRecord, CountryIndexesOutsideTheTableShowNoCountry)
{
    const struct {
        std::optional<int> index;
        const char* country;
    } cases[] = {
        {0, "Afghanistan"}, {239, "Zimbabwe"}, {240, "-"}, {-1, "-"}, {std::nullopt, "-"},
    };
    for (const auto& c : cases) {
        GameTable table;
        table.recordAnnouncement(q("Bob"), q("10.5"), false, c.index);
        EXPECT_EQ(gameRowCells(table.row(0)).country, q(c.country)) << c.index.value_or(-999);
    }
}

TEST(GameTableRecord, AFullTableLosesItsLastGameAndNeverHoldsOneTwice)
{
    GameTable table = tableOfNumberedGames(GameTable::RowCount);
    ASSERT_EQ(gameRowCells(table.row(GameTable::RowCount - 1)).name, q("G32"));
    ASSERT_EQ(listed(table), GameTable::ShownRowCount); // G32 waits out of sight

    table.recordAnnouncement(q("New"), q("10.5"), false, std::nullopt);

    EXPECT_EQ(gameRowCells(table.row(0)).name, q("New"));
    EXPECT_EQ(gameRowCells(table.row(1)).name, q("G0"));
    EXPECT_EQ(gameRowCells(table.row(GameTable::RowCount - 1)).name, q("G31"));
    EXPECT_FALSE(allNames(table).contains(q("G32")));
    EXPECT_EQ(listed(table), GameTable::ShownRowCount);
    expectSoundTable(table);

    // A game refreshed from the hidden row comes back up without leaving a copy behind.
    table.recordAnnouncement(q("G31"), q("10.5"), false, std::nullopt);
    EXPECT_EQ(gameRowCells(table.row(0)).name, q("G31"));
    EXPECT_EQ(gameRowCells(table.row(GameTable::RowCount - 1)).name, q("G30"));
    expectSoundTable(table);
}

TEST(GameTableRecord, ARefreshFromRowThreeMovesOnlyTheRowsAboveIt)
{
    // Ages 0..6 from the top after one announcement per second, then one more second.
    GameTable table;
    for (int i = 6; i >= 0; --i) {
        table.recordAnnouncement(QStringLiteral("G%1").arg(i), q("10.5"), false, std::nullopt);
        tick(table);
    }
    table.setPing(q("G3"), 87);
    ASSERT_EQ(shownNames(table), QStringList({"G0", "G1", "G2", "G3", "G4", "G5", "G6"}));
    ASSERT_EQ(gameRowCells(table.row(0)).age, q("1"));

    table.recordAnnouncement(q("G3"), q("10.5"), false, 79);

    EXPECT_EQ(shownNames(table), QStringList({"G3", "G0", "G1", "G2", "G4", "G5", "G6"}));
    QStringList ages;
    for (int i = 0; i < 7; ++i)
        ages << gameRowCells(table.row(i)).age;
    // The game that was on top has its clock restarted too; the rows below G3's old place
    // are untouched.
    EXPECT_EQ(ages, QStringList({"0", "0", "2", "3", "5", "6", "7"}));
    EXPECT_EQ(gameRowCells(table.row(0)).country, q("Germany"));
    // Until the new measurement arrives the refreshed game shows its own last ping.
    EXPECT_EQ(gameRowCells(table.row(0)).ping, q("87"));
    EXPECT_EQ(gameRowCells(table.row(1)).ping, q("-"));
}

TEST(GameTableRecord, AHostChangingItsRouterMarkKeepsOneRow)
{
    GameTable table;
    table.recordAnnouncement(q("Bob"), q("10.5"), true, std::nullopt);
    table.recordAnnouncement(q("Ann"), q("10.5"), false, std::nullopt);
    ASSERT_EQ(shownNames(table), QStringList({"Ann", "Bob (R)"}));

    table.recordAnnouncement(q("Bob"), q("10.5"), false, std::nullopt);
    EXPECT_EQ(shownNames(table), QStringList({"Bob", "Ann"}));

    table.recordAnnouncement(q("Bob"), q("10.5"), true, std::nullopt);
    EXPECT_EQ(shownNames(table), QStringList({"Bob (R)", "Ann"}));
}

TEST(GameTableRecord, AGameBelongsToItsNickExactly)
{
    const struct {
        std::initializer_list<const char*> listed;
        const char* announcer;
        QStringList after;
    } cases[] = {
        {{"Bobby", "Bob"}, "Bob", {"Bob", "Bobby"}},
        {{"Bob", "Bobby"}, "Bobby", {"Bobby", "Bob"}},
        {{"Bobby", "Ann"}, "Bob", {"Bob", "Bobby", "Ann"}},
        {{"Bob"}, "Bo", {"Bo", "Bob"}},
        {{"bob"}, "Bob", {"Bob", "bob"}}, // nicks compare case-sensitively
        {{"BobR"}, "Bob", {"Bob", "BobR"}},
        {{"Bob (R)"}, "BobR", {"BobR", "Bob (R)"}},
    };
    for (const auto& c : cases) {
        GameTable table = tableWith(c.listed);
        table.recordAnnouncement(q(c.announcer), q("10.5"), false, std::nullopt);
        EXPECT_EQ(shownNames(table), c.after) << c.announcer;
    }
}

// An empty name would end the list above every game, and a nick with a blank could pass
// for another host's name with the router mark.
TEST(GameTableRecord, AnEmptyNickOrOneWithABlankIsNoGame)
{
    for (const char* nick : {"", " ", "Bob (R)", "Ann Bob", "Bob "}) {
        GameTable table = tableWith({"Ann", "Bob (R)"});
        EXPECT_FALSE(table.recordAnnouncement(q(nick), q("10.5"), true, 76)) << nick;
        EXPECT_FALSE(table.addOwnGame(q(nick), false, q("10.5"), q("Germany"))) << nick;
        EXPECT_FALSE(table.setPing(q(nick), 12)) << nick;
        EXPECT_FALSE(table.clearGameFromList(q(nick))) << nick;
        EXPECT_EQ(shownNames(table), QStringList({"Ann", "Bob (R)"})) << nick;
        EXPECT_EQ(gameRowCells(table.row(1)).ping, q("-")) << nick;
    }
}

TEST(GameTableRecord, AMeasuredPingFindsItsGameWhereverItMoved)
{
    GameTable table = tableWith({"Bob"});
    table.recordAnnouncement(q("Ann"), q("10.5"), true, std::nullopt); // Bob moves to row 1
    table.recordAnnouncement(q("Cid"), q("10.5"), false, std::nullopt); // and on to row 2

    EXPECT_TRUE(table.setPing(q("Bob"), 140));
    EXPECT_TRUE(table.setPing(q("Ann"), 0)); // a host on this machine: no usable time
    EXPECT_FALSE(table.setPing(q("Dee"), 33));

    EXPECT_EQ(gameRowCells(table.row(0)).ping, q("-"));
    EXPECT_EQ(gameRowCells(table.row(1)), (GameCells{"Ann (R)", "10.5", "-", "0", "-"}));
    EXPECT_EQ(gameRowCells(table.row(2)).ping, q("140"));
}

TEST(GameTableOwnGame, StaysOnTopAsOneRowOfItsOwn)
{
    GameTable table = tableWith({"Bobby", "Ann"});
    ASSERT_TRUE(table.addOwnGame(q("Bob"), true, q("10.5"), q("Germany")));
    EXPECT_EQ(gameRowCells(table.row(0)), (GameCells{"Bob (R)", "10.5", "Germany", "0", "-"}));
    EXPECT_EQ(shownNames(table), QStringList({"Bob (R)", "Bobby", "Ann"}));

    // Re-announcing while others announce: the own game comes back up, Bobby is left alone.
    table.recordAnnouncement(q("Cid"), q("10.3"), false, std::nullopt);
    table.addOwnGame(q("Bob"), true, q("-"), QString());
    EXPECT_EQ(shownNames(table), QStringList({"Bob (R)", "Cid", "Bobby", "Ann"}));
    EXPECT_EQ(gameRowCells(table.row(0)), (GameCells{"Bob (R)", "-", "", "0", "-"}));
}

TEST(GameTableDisplay, ShowsRowsFromTheTopToTheFirstEmptyOneAndNeverTheHiddenRow)
{
    EXPECT_TRUE(GameTable().rowsForDisplay().isEmpty());
    EXPECT_EQ(listed(tableOfNumberedGames(3)), 3);
    EXPECT_EQ(listed(tableOfNumberedGames(GameTable::ShownRowCount)), GameTable::ShownRowCount);
    const GameTable full = tableOfNumberedGames(GameTable::RowCount);
    EXPECT_EQ(listed(full), GameTable::ShownRowCount);
    EXPECT_FALSE(shownNames(full).contains(q("G32")));

    // Rows asked for outside the table are empty rather than out of bounds.
    EXPECT_EQ(full.row(-1), GameRow{});
    EXPECT_EQ(full.row(GameTable::RowCount), GameRow{});
}
