// The game list as views see it: every change arrives as the rows it touches, checked by Qt's
// own model tester, and the rows always show the table's shown games.
#include "../GameTableTestSupport.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTimer>

namespace {
using namespace gametest;

Announcement game(bool behindRouter = false) { return Announcement{q("10.5"), behindRouter, std::nullopt}; }

QStringList column(const GameListModel& model, int column)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.index(row, column).data().toString();
    return cells;
}

// Records every row and cell signal the model sends.
class SignalLog {
public:
    explicit SignalLog(GameListModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted), removed(&model, &QAbstractItemModel::rowsRemoved),
          moved(&model, &QAbstractItemModel::rowsMoved), changed(&model, &QAbstractItemModel::dataChanged),
          reset(&model, &QAbstractItemModel::modelReset)
    {
    }
    // "insert 0-0", "remove 31-31", "move 3-3 to 0"
    QStringList rowSignals() const
    {
        QStringList out;
        for (const auto& args : inserted)
            out << QStringLiteral("insert %1-%2").arg(args.at(1).toInt()).arg(args.at(2).toInt());
        for (const auto& args : removed)
            out << QStringLiteral("remove %1-%2").arg(args.at(1).toInt()).arg(args.at(2).toInt());
        for (const auto& args : moved)
            out << QStringLiteral("move %1-%2 to %3").arg(args.at(1).toInt()).arg(args.at(2).toInt()).arg(args.at(4).toInt());
        if (!reset.isEmpty())
            out << QStringLiteral("reset");
        return out;
    }
    // The cells of every dataChanged: "rows 0-1 columns 0-4".
    QStringList cellSignals() const
    {
        QStringList out;
        for (const auto& args : changed) {
            const auto from = args.at(0).value<QModelIndex>();
            const auto to = args.at(1).value<QModelIndex>();
            out << QStringLiteral("rows %1-%2 columns %3-%4").arg(from.row()).arg(to.row()).arg(from.column()).arg(to.column());
        }
        return out;
    }
    void clear()
    {
        inserted.clear();
        removed.clear();
        moved.clear();
        changed.clear();
        reset.clear();
    }

    QSignalSpy inserted, removed, moved, changed, reset;
};

class GameListModelTest : public ::testing::Test {
protected:
    // Announces G<count-1> first, so G0 ends on top.
    void announceNumbered(int count)
    {
        for (int i = count - 1; i >= 0; --i)
            ASSERT_TRUE(model.recordAnnouncement(QStringLiteral("G%1").arg(i), game(), 40));
    }
    void expectRowsAreTheTable()
    {
        EXPECT_EQ(column(model, GameListModel::NameColumn), shownNames(model.table()));
        expectSoundTable(model.table());
    }

    GameListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};
} // namespace

TEST_F(GameListModelTest, AnnouncementsInsertOrMoveOneRow)
{
    SignalLog log(model);
    ASSERT_TRUE(model.recordAnnouncement(q("ann"), game(), 40));
    ASSERT_TRUE(model.recordAnnouncement(q("bob"), game(true), 0));
    ASSERT_TRUE(model.recordAnnouncement(q("cid"), game(), std::nullopt));
    EXPECT_EQ(log.rowSignals(), QStringList({"insert 0-0", "insert 0-0", "insert 0-0"}));
    EXPECT_EQ(column(model, GameListModel::NameColumn), QStringList({"cid", "bob (R)", "ann"}));
    EXPECT_EQ(column(model, GameListModel::VersionColumn), QStringList({"10.5", "10.5", "10.5"}));
    EXPECT_EQ(column(model, GameListModel::CountryColumn), QStringList({"-", "-", "-"}));
    EXPECT_EQ(column(model, GameListModel::PingColumn), QStringList({"-", "-", "40"})) << "0 and nothing show as -";
    EXPECT_EQ(column(model, GameListModel::TimeColumn), QStringList({"0", "0", "0"}));

    // The game in the last row comes back to the top: one move, and new cells on the two top
    // rows (the game that was on top restarts its clock).
    model.agingTick();
    log.clear();
    ASSERT_TRUE(model.recordAnnouncement(q("ann"), game(), 35));
    EXPECT_EQ(log.rowSignals(), QStringList({"move 2-2 to 0"}));
    EXPECT_EQ(column(model, GameListModel::NameColumn), QStringList({"ann", "cid", "bob (R)"}));
    EXPECT_EQ(column(model, GameListModel::PingColumn), QStringList({"35", "-", "-"}));
    EXPECT_EQ(column(model, GameListModel::TimeColumn), QStringList({"0", "0", "1"}))
        << "after a change the time column shows the stored ages";
    expectRowsAreTheTable();

    // The same host without the router mark: the same row, renamed.
    log.clear();
    ASSERT_TRUE(model.recordAnnouncement(q("bob"), game(false), 20));
    EXPECT_EQ(log.rowSignals(), QStringList({"move 2-2 to 0"}));
    EXPECT_EQ(column(model, GameListModel::NameColumn), QStringList({"bob", "ann", "cid"}));

    EXPECT_FALSE(model.recordAnnouncement(q("two words"), game(), 20));
    EXPECT_EQ(model.rowCount(), 3);
}

// Joining asks the server for the host by its nick: the model gives it (and the release) as
// they were announced, whatever the name cell shows.
TEST_F(GameListModelTest, EveryCellGivesTheHostNickAndReleaseOfItsRow)
{
    ASSERT_TRUE(model.recordAnnouncement(q("bob"), Announcement{q("9.6F"), true, 76}, 40));
    ASSERT_TRUE(model.recordAnnouncement(q("ann"), Announcement{q("10.5"), false, std::nullopt}, std::nullopt));
    ASSERT_TRUE(model.addOwnGame(q("me"), true, q("10.3"), q("Gabon")));
    const struct {
        const char* name;
        const char* nick;
        const char* release;
    } rows[] = {{"me (R)", "me", "10.3"}, {"ann", "ann", "10.5"}, {"bob (R)", "bob", "9.6F"}};
    ASSERT_EQ(model.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < GameListModel::ColumnCount; ++c) {
            const QModelIndex cell = model.index(r, c);
            EXPECT_EQ(model.data(cell, GameListModel::HostNickRole).toString(), q(rows[r].nick)) << r << "," << c;
            EXPECT_EQ(model.data(cell, GameListModel::ReleaseRole).toString(), q(rows[r].release)) << r << "," << c;
        }
        EXPECT_EQ(model.data(model.index(r, GameListModel::NameColumn)).toString(), q(rows[r].name));
    }
    // A host that comes back with another release: the role follows.
    ASSERT_TRUE(model.recordAnnouncement(q("bob"), Announcement{q("10.5"), false, 76}, 40));
    EXPECT_EQ(model.data(model.index(0, GameListModel::PingColumn), GameListModel::ReleaseRole).toString(), q("10.5"));
    EXPECT_EQ(model.data(model.index(0, GameListModel::NameColumn)).toString(), q("bob"));
}

TEST_F(GameListModelTest, TheAgeingTickChangesTheTimeColumnOnly)
{
    announceNumbered(3);
    SignalLog log(model);
    const AgingTickResult tick = model.agingTick();
    EXPECT_FALSE(tick.gameRemoved);
    EXPECT_TRUE(log.rowSignals().isEmpty());
    EXPECT_EQ(log.cellSignals(), QStringList({"rows 0-2 columns 3-3"}));
    EXPECT_EQ(column(model, GameListModel::TimeColumn), QStringList({"29", "29", "29"}));

    // A new game shows the stored ages again, in every row.
    log.clear();
    ASSERT_TRUE(model.recordAnnouncement(q("new"), game(), 40));
    EXPECT_EQ(log.rowSignals(), QStringList({"insert 0-0"}));
    EXPECT_EQ(column(model, GameListModel::TimeColumn), QStringList({"0", "1", "1", "1"}));
}

TEST_F(GameListModelTest, AnExpiredGameLeavesAsOneRemovedRow)
{
    announceNumbered(2);
    for (int second = 1; second <= GameTable::TimeToLive; ++second)
        model.agingTick();
    ASSERT_EQ(column(model, GameListModel::TimeColumn), QStringList({"0", "0"}));

    SignalLog log(model);
    const AgingTickResult tick = model.agingTick();
    ASSERT_TRUE(tick.gameRemoved);
    EXPECT_EQ(tick.removedName, q("G0"));
    EXPECT_EQ(log.rowSignals(), QStringList({"remove 0-0"}));
    EXPECT_EQ(column(model, GameListModel::NameColumn), QStringList({"G1"}));
    EXPECT_EQ(column(model, GameListModel::TimeColumn), QStringList({"30"})) << "not aged in this tick: stored age";

    model.agingTick();
    EXPECT_EQ(model.rowCount(), 0);
    log.clear();
    EXPECT_FALSE(model.agingTick().gameRemoved);
    EXPECT_TRUE(log.rowSignals().isEmpty() && log.cellSignals().isEmpty()) << "nothing shown, nothing to age";
}

TEST_F(GameListModelTest, AFullListPushesItsLastShownGameOutOfSightAndBringsItBack)
{
    announceNumbered(GameTable::ShownRowCount);
    SignalLog log(model);
    ASSERT_TRUE(model.recordAnnouncement(q("new"), game(), 40));
    EXPECT_EQ(log.rowSignals(), QStringList({"insert 0-0", "remove 31-31"}));
    EXPECT_EQ(model.rowCount(), GameTable::ShownRowCount);
    EXPECT_EQ(model.table().row(GameTable::ShownRowCount).hostNick, q("G31")) << "waiting out of sight";
    expectRowsAreTheTable();

    // A game above it goes: the hidden one comes into the last row.
    log.clear();
    ASSERT_TRUE(model.removeGameOf(q("G5")));
    EXPECT_EQ(log.rowSignals(), QStringList({"insert 31-31", "remove 6-6"}));
    EXPECT_EQ(column(model, GameListModel::NameColumn).last(), q("G31"));
    expectRowsAreTheTable();

    // The hidden game announcing again comes to the top from out of sight.
    ASSERT_TRUE(model.recordAnnouncement(q("G32"), game(), 40));
    ASSERT_TRUE(model.recordAnnouncement(q("G33"), game(), 40));
    const QString hidden = model.table().row(GameTable::ShownRowCount).hostNick;
    log.clear();
    ASSERT_TRUE(model.recordAnnouncement(hidden, game(), 40));
    EXPECT_EQ(log.rowSignals(), QStringList({"insert 0-0", "remove 31-31"}));
    EXPECT_EQ(column(model, GameListModel::NameColumn).first(), hidden);
    expectRowsAreTheTable();
}

TEST_F(GameListModelTest, RemovalsAndClearing)
{
    announceNumbered(3);
    SignalLog log(model);
    EXPECT_FALSE(model.removeGameOf(q("G")));
    EXPECT_TRUE(model.removeGameOf(q("G1")));
    EXPECT_EQ(log.rowSignals(), QStringList({"remove 1-1"}));
    EXPECT_EQ(column(model, GameListModel::NameColumn), QStringList({"G0", "G2"}));

    log.clear();
    model.clear();
    EXPECT_EQ(log.rowSignals(), QStringList({"reset"}));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(shownNames(model.table()).isEmpty());
    log.clear();
    model.clear();
    EXPECT_TRUE(log.rowSignals().isEmpty()) << "an empty list stays quiet";

    ASSERT_TRUE(model.addOwnGame(q("me"), true, q("10.5"), q("Germany")));
    EXPECT_EQ(column(model, GameListModel::NameColumn), QStringList({"me (R)"}));
    EXPECT_EQ(column(model, GameListModel::CountryColumn), QStringList({"Germany"}));
    EXPECT_EQ(column(model, GameListModel::PingColumn), QStringList({"-"}));
    EXPECT_TRUE(model.removeGameOf(q("me")));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(GameListModelTest, TheAgeingRunsOnItsOwnTimerWhenStarted)
{
    QTimer* timer = model.agingTimer();
    EXPECT_EQ(timer->objectName(), q("timerClearOldGames"));
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isActive());

    ASSERT_TRUE(model.recordAnnouncement(q("ann"), game(), 40));
    model.startAgeing();
    EXPECT_TRUE(timer->isActive());
    timer->setInterval(1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_NE(column(model, GameListModel::TimeColumn), QStringList({"0"}));
    model.stopAgeing();
    EXPECT_FALSE(timer->isActive());
}

// A long evening in one list: hosts announcing in turn and at random, more of them than fit,
// with and without the router mark, leaving, and the own game. After every step a view that
// knows the rows only from the model's signals (a pass-through proxy keeps its own row map from
// them) shows the table's rows in all five columns.
TEST_F(GameListModelTest, EveryCellFollowsTheTableThroughALongMixOfChanges)
{
    QSortFilterProxyModel view;
    view.setSourceModel(&model);
    const auto shown = [&view](int c) {
        QStringList cells;
        for (int row = 0; row < view.rowCount(); ++row)
            cells << view.index(row, c).data().toString();
        return cells;
    };
    quint32 seed = 7;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(below));
    };
    for (int step = 0; step < 3000; ++step) {
        const QString host = QStringLiteral("H%1").arg(step % 3 ? step % 40 : next(45));
        switch (next(10)) {
        case 0: model.removeGameOf(host); break;
        case 1: model.addOwnGame(QStringLiteral("me"), next(2) == 0, q("10.5"), q("Gabon")); break;
        default: model.recordAnnouncement(host, game(next(4) == 0), next(300)); break;
        }
        const QList<GameRow> rows = model.table().rowsForDisplay();
        for (int c = 0; c < GameListModel::ColumnCount; ++c) {
            QStringList expected;
            for (const GameRow& row : rows) {
                const GameCells cells = gameRowCells(row);
                expected << QStringList{cells.name, cells.version, cells.country, cells.age, cells.ping}.at(c);
            }
            ASSERT_EQ(shown(c), expected) << "step " << step << ", column " << c;
        }
    }
}
