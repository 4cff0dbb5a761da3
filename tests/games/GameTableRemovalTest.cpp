/*
 * Tests how games leave the table, whether removed by their host's nick through clearGameFromList,
 * emptied all at once by clear, or hit by long random runs of operations. The tables are built
 * with the support helpers, which announce games from the bottom up so that they stand in the
 * order listed. Each test reads the shown names from the top, and expectSoundTable checks all
 * rows, hidden ones included, for gaps and duplicates.
 */
#include "GameTableTestSupport.h"

using namespace gametest;

// A close notice, a quit, a kick and the end of the own hosting all remove a game by its
// host's nick; Bob's leaving must never take Bobby's game.
TEST(GameTableRemoval, OnlyTheNicksOwnGameGoes)
{
    // Each case lists the shown names from the top before and after the removal; a name ending in
    // " (R)" is announced by the nick without that suffix, so "Bob (R)" belongs to nick Bob.
    const struct {
        std::initializer_list<const char*> listed;
        const char* leaving;
        QStringList after;
    } cases[] = {
        {{"Bobby", "Bob"}, "Bob", {"Bobby"}},
        {{"Bobby (R)", "Bob (R)"}, "Bob", {"Bobby (R)"}},
        {{"Bob", "Bobby"}, "Bobby", {"Bob"}},
        {{"Ann", "Bob (R)", "Cid"}, "Bob", {"Ann", "Cid"}},
        {{"Bobby", "Ann"}, "Bob", {"Bobby", "Ann"}},
        {{"Bob", "Ann"}, "Bo", {"Bob", "Ann"}},
        {{"Bob", "Ann"}, "bob", {"Bob", "Ann"}},
        {{"Bob", "Ann"}, "Bob ", {"Bob", "Ann"}},
        {{"Bob (R)", "Ann"}, "Bob (R)", {"Bob (R)", "Ann"}}, // the name is not the nick
        {{"Bob", "Ann"}, "", {"Bob", "Ann"}},
    };
    for (const auto& c : cases) {
        GameTable table = tableWith(c.listed);
        // Confirms that every listed game was really added, so the size comparison below measures
        // only the removal.
        ASSERT_EQ(shownNames(table).size(), qsizetype(c.listed.size()));
        const bool removed = table.clearGameFromList(q(c.leaving));
        // The return value must be true exactly when a row vanished; for "Bob " both rows stay, so
        // false is expected.
        EXPECT_EQ(removed, shownNames(table).size() < qsizetype(c.listed.size())) << c.leaving;
        EXPECT_EQ(shownNames(table), c.after) << "leaving: '" << c.leaving << "'";
    }
}

TEST(GameTableRemoval, TheOwnGameGoesByTheOwnNickAlone)
{
    GameTable table = tableWith({"Bobby", "Ann"});
    // addOwnGame puts Bob's own game on top, and Bobby's announcement then lifts Bobby above it,
    // so the own game is removed from below another game whose nick begins the same way.
    table.addOwnGame(q("Bob"), true, q("10.5"), q("Germany"));
    table.recordAnnouncement(q("Bobby"), q("10.5"), false, std::nullopt); // Bobby above again
    ASSERT_EQ(shownNames(table), QStringList({"Bobby", "Bob (R)", "Ann"}));

    EXPECT_TRUE(table.clearGameFromList(q("Bob")));
    EXPECT_EQ(shownNames(table), QStringList({"Bobby", "Ann"}));
}

TEST(GameTableRemoval, RemovingFromAFullTableLeavesNoCopyOfTheLastGame)
{
    // With 33 games, rows 0 and 5 are ordinary shown rows, 30 and 31 are the last shown ones, and
    // G32 sits in the hidden last row.
    for (const int removedRow : {0, 5, 30, 31, 32}) {
        GameTable table = tableOfNumberedGames(GameTable::RowCount);
        const QString gone = QStringLiteral("G%1").arg(removedRow);

        ASSERT_TRUE(table.clearGameFromList(gone)) << removedRow;

        EXPECT_FALSE(allNames(table).contains(gone)) << removedRow;
        // Games below the removed one move up a row, so the hidden last row must end empty rather
        // than keep a copy of the game that moved out of it.
        EXPECT_EQ(table.row(GameTable::RowCount - 1), GameRow{}) << removedRow;
        expectSoundTable(table);
        // The game that waited out of sight moves up into view, unless it was the one removed.
        EXPECT_EQ(shownNames(table).contains(q("G32")), removedRow != 32) << removedRow;
        EXPECT_EQ(listed(table), GameTable::ShownRowCount) << removedRow;
    }
}

TEST(GameTableRemoval, RemovingTheOnlyShownGameEmptiesTheWholeTable)
{
    GameTable table = tableWith({"Bob"});
    EXPECT_TRUE(table.clearGameFromList(q("Bob")));
    // Every row, hidden or not, must be empty afterwards, and shownCount must agree.
    EXPECT_EQ(allNames(table), QStringList(GameTable::RowCount, QString()));
    EXPECT_EQ(table.shownCount(), 0);
}

TEST(GameTableRemoval, NothingShownOrNoSuchGameChangesNothing)
{
    GameTable table = tableWith({"Ann", "Bob"});
    EXPECT_FALSE(table.clearGameFromList(q("Dee")));
    EXPECT_EQ(shownNames(table), QStringList({"Ann", "Bob"}));
    GameTable empty;
    EXPECT_FALSE(empty.clearGameFromList(q("Ann")));
}

TEST(GameTableRemoval, ClearEmptiesEveryRow)
{
    GameTable table = tableOfNumberedGames(GameTable::RowCount);
    table.clear();
    EXPECT_EQ(allNames(table), QStringList(GameTable::RowCount, QString()));
    EXPECT_TRUE(table.rowsForDisplay().isEmpty());
}

// Any mix of announcements, own games, pings, removals and ticks keeps the table sound: rows
// filled from the top, no game twice, never more shown than fit.
TEST(GameTableRemoval, AnyMixOfOperationsKeepsTheTableSound)
{
    // The nick list mixes refused nicks (empty, containing a blank, or "Bob (R)") with prefix and
    // case variants and 40 more, so the table overflows and refused nicks keep being tried.
    QStringList nicks = {"Bob", "Bobby", "Bo", "B", "", "Bob (R)", "bob", "B b", " "};
    for (int i = 0; i < 40; ++i)
        nicks.append(QStringLiteral("P%1").arg(i));
    quint32 seed = 12345;
    // A fixed-seed linear congruential generator makes all 20000 steps repeat identically on every
    // run; the shift drops the low bits, which cycle quickly.
    auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    GameTable table;
    for (int step = 0; step < 20000; ++step) {
        const QString nick = nicks[qsizetype(next(quint32(nicks.size())))];
        // Cases 0 and 1 both announce, so announcements come twice as often as each other
        // operation, and the two values left over fall to the tick.
        switch (next(6)) {
        case 0:
        case 1:
            // The country index runs from -10 to 249, so it also covers indexes below the country
            // table and beyond its last entry.
            table.recordAnnouncement(nick, q("10.5"), next(2) == 1, int(next(260)) - 10);
            break;
        case 2:
            table.addOwnGame(nick, next(2) == 1, q("-"), q("Germany"));
            break;
        case 3:
            table.clearGameFromList(nick);
            break;
        case 4:
            table.setPing(nick, int(next(300)));
            break;
        default:
            tick(table);
            break;
        }
        ASSERT_LE(listed(table), GameTable::ShownRowCount);
        expectSoundTable(table);
        // expectSoundTable uses non-fatal checks, so the loop stops here at the first failing step
        // and names it.
        if (testing::Test::HasFailure())
            FAIL() << "after step " << step;
    }
}
