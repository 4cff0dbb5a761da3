// The user list as views see it: sorted inserts at the row the order gives, removals from the
// row the user had, names replies in blocks, and the list following a session's events.
#include "discovery/NameLookup.h"
#include "ping/PingService.h"
#include "lobby/LobbySession.h"
#include "lobby/UserListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Reads each row's default display data, so comparisons check what a view would show.
QStringList rows(const UserListModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row).data().toString();
    return out;
}

// "insert 0-0" for each rowsInserted, "remove 2-2" for each rowsRemoved, in the order sent.
class RowLog : public QObject {
public:
    // Records each insert, remove and reset signal as text, so a test can compare the exact row
    // ranges sent.
    explicit RowLog(UserListModel& model)
    {
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { log << QStringLiteral("insert %1-%2").arg(first).arg(last); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { log << QStringLiteral("remove %1-%2").arg(first).arg(last); });
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { log << QStringLiteral("reset"); });
    }
    QStringList log;
};

class UserListModelTest : public ::testing::Test {
protected:
    UserListModel model;
    // The tester checks model consistency on every signal, and Fatal mode aborts at the first
    // breach. Members are built in declaration order, so model exists before the tester and rowLog
    // attach to it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    RowLog rowLog{model};
};
} // namespace

TEST_F(UserListModelTest, UsersGoInAtTheirPlaceAndLeaveFromTheirs)
{
    QSignalSpy counts(&model, &UserListModel::countChanged);
    EXPECT_TRUE(model.addUser("carol"));
    EXPECT_TRUE(model.addUser("Alice"));
    EXPECT_TRUE(model.addUser("bob"));
    EXPECT_TRUE(model.addUser("Bob"));
    EXPECT_FALSE(model.addUser("bob")) << "once only";
    EXPECT_EQ(rows(model), QStringList({"Alice", "Bob", "bob", "carol"}));
    // Each add inserts one row at its sorted place: carol at 0, Alice at 0 before it, bob at 1,
    // then Bob at 1 ahead of bob.
    EXPECT_EQ(rowLog.log, QStringList({"insert 0-0", "insert 0-0", "insert 1-1", "insert 1-1"}));

    rowLog.log.clear();
    EXPECT_TRUE(model.removeUser("bob"));
    EXPECT_FALSE(model.removeUser("nobody"));
    EXPECT_FALSE(model.removeUser("BOB")) << "found by exact nick";
    // bob was row 2 of Alice, Bob, bob, carol, so a single row leaves from 2.
    EXPECT_EQ(rowLog.log, QStringList({"remove 2-2"}));
    EXPECT_EQ(rows(model), QStringList({"Alice", "Bob", "carol"}));

    const QList<int> seen = [&] {
        QList<int> c;
        for (const auto& args : counts)
            c << args.at(0).toInt();
        return c;
    }();
    // countChanged carries the new count once per successful add or remove. The duplicate add and
    // the failed removes send nothing.
    EXPECT_EQ(seen, QList<int>({1, 2, 3, 4, 3})) << "told for every change, not for a refused one";
    EXPECT_EQ(playerCountText(3), QStringLiteral("3 players"));
    EXPECT_EQ(playerCountText(1), QStringLiteral("1 player"));
    EXPECT_EQ(playerCountText(0), QStringLiteral("0 players"));
}

TEST_F(UserListModelTest, ARenamedUserMovesToTheNewNicksPlace)
{
    model.addUsers({"ann", "bob", "cid"});
    rowLog.log.clear();
    EXPECT_TRUE(model.renameUser("ann", "zed"));
    // A rename is a removal from the old row followed by an insert at the new sorted row: ann
    // leaves row 0, and zed goes in at row 2 after bob and cid.
    EXPECT_EQ(rowLog.log, QStringList({"remove 0-0", "insert 2-2"}));
    EXPECT_EQ(rows(model), QStringList({"bob", "cid", "zed"}));

    rowLog.log.clear();
    EXPECT_FALSE(model.renameUser("nobody", "somebody")) << "a user not listed stays unlisted";
    EXPECT_TRUE(rowLog.log.isEmpty());
}

// A channel's first names reply holds thousands of nicks: they go in as blocks between the
// users already listed, not one row at a time.
TEST_F(UserListModelTest, ANamesReplyGoesInAsBlocks)
{
    model.addUser("me");
    rowLog.log.clear();
    QStringList burst;
    for (int i = 0; i < 2000; ++i)
        burst << QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
    burst << "me" << "Ann" << "p0001" << "zz";
    // Reversing leaves the burst unsorted, so addUsers must order it itself. It also holds the
    // already listed "me" and a second "p0001", and each must appear only once.
    std::reverse(burst.begin(), burst.end());

    EXPECT_TRUE(model.addUsers(burst));
    // New nicks go in as contiguous blocks between existing users, with the block after "me" sent
    // first. The 2000 p-nicks and zz make rows 1-2001, then Ann goes in at row 0.
    EXPECT_EQ(rowLog.log, QStringList({"insert 1-2001", "insert 0-0"})) << "after me, then before it";
    ASSERT_EQ(model.rowCount(), 2003);
    QStringList expected = rows(model);
    // Sorting a copy with the list's own order and comparing it checks that the rows were already
    // in that order.
    std::sort(expected.begin(), expected.end(), &UserList::sortsBefore);
    EXPECT_EQ(rows(model), expected);
    EXPECT_EQ(rows(model).first(), QStringLiteral("Ann"));
    EXPECT_EQ(rows(model).last(), QStringLiteral("zz"));
    EXPECT_EQ(rows(model).count(QStringLiteral("p0001")), 1);

    rowLog.log.clear();
    // When every nick is already listed, nothing is sent and false is returned.
    EXPECT_FALSE(model.addUsers({"me", "Ann"}));
    EXPECT_TRUE(rowLog.log.isEmpty());
}

namespace {
// These services never call back, so the session only changes the model through the signals the
// test emits.
class NoLookup : public NameLookup {
public:
    void lookup(const QString&, QObject*, Done) override {}
};
class NoPing : public PingService {
public:
    void ping(const QString&, QObject*, Done) override {}
};
} // namespace

TEST_F(UserListModelTest, TheListFollowsTheSession)
{
    NoLookup lookup;
    NoPing ping;
    LobbySession session(lookup, ping, Configuration::builtInDefaults());
    model.follow(session);

    // follow connects the model to the session's signals, so emitting them directly adds, removes
    // and renames rows.
    emit session.namesReceived({"me", "bob", "ann"});
    emit session.userJoined("cid", HostFacts{}, false);
    EXPECT_EQ(rows(model), QStringList({"ann", "bob", "cid", "me"}));
    // Every leaving kind (quit, kick and part) removes the user, and the rename moves cid to its
    // new place as abe.
    emit session.userLeft("bob", UserLeaving::Quit);
    emit session.userLeft("ann", UserLeaving::Kick);
    emit session.userRenamed("cid", "abe");
    EXPECT_EQ(rows(model), QStringList({"abe", "me"}));
    emit session.userLeft("abe", UserLeaving::Part);
    EXPECT_EQ(rows(model), QStringList({"me"}));

    QSignalSpy counts(&model, &UserListModel::countChanged);
    // A disconnect empties the list and sends a single countChanged of 0.
    emit session.disconnected(LobbyEnd{});
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts.first().at(0).toInt(), 0);
}
