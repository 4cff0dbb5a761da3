// Joining: the WHO question and the join notice, the answer that starts GTA2 (and only that
// answer), and the waits that must end.
#include "PlayFixture.h"

#include "play/JoiningController.h"

#include <QTimer>

using namespace play_test;

namespace {
// behindRouter is read through the lambda at each join, so a test can change it between joins and
// so decide whether the join notice carries the R mark.
class Joining : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        join = std::make_unique<JoiningController>(*session, windows, *launcher, *keys, gta2,
                                                   [this] { return behindRouter; });
        QObject::connect(join.get(), &JoiningController::chatLine, [this](const QString& t) { said << t; });
        QObject::connect(join.get(), &JoiningController::gameListEnabled, [this](bool on) { listEnabled = on; });
        // A 10 ms window check makes the tests that count searches and wait for the window finish
        // quickly.
        join->timerCheckLaunched->setInterval(10);
    }
    void TearDown() override
    {
        join.reset();
        PlayTest::TearDown();
    }

    void whoReplyFor(const QString& nick, const QString& host)
    {
        // Feeds the server's 352 WHO reply naming nick and host; the controller joins the host
        // given here.
        serverSays({QStringLiteral(":irc.test 352 me * ~u %1 irc.test %2 H :0 Skelmar 4C 2").arg(host, nick)});
    }

    bool behindRouter = true;
    bool listEnabled = true;
    std::unique_ptr<JoiningController> join;
    QStringList said;
};
} // namespace

TEST_F(Joining, AsksForTheHostThenWritesTheAddressAndStartsGta)
{
    logIn();
    join->lstGames_DblClick(QStringLiteral("bob"), QStringLiteral("10.5"), QStringLiteral("me"));
    EXPECT_FALSE(listEnabled);
    sync();
    // behindRouter is true, so the notice ends in R.
    EXPECT_EQ(sentLines(), (QStringList{QStringLiteral("WHO bob"), QStringLiteral("NOTICE bob :JR")}));

    whoReplyFor(QStringLiteral("bob"), QStringLiteral("127.0.0.5"));
    // The long wait covers the runner's registry import followed by the start of gta2.exe.
    ASSERT_TRUE(settles([this] { return gameStarted(); }, 20000)) << said.join(u'\n').toStdString();
    EXPECT_EQ(gta2.writtenAddresses, QStringList{QStringLiteral("127.0.0.5")});
    EXPECT_EQ(join->joinAddress(), QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(settles([this] { return listEnabled; }));
    // After starting GTA2, the controller keeps checking for the network window.
    EXPECT_TRUE(join->timerCheckLaunched->isActive());

    // The localized title counts as the network window; find gives index 0 as Id 100, which is
    // then raised, and the keys get grabbed.
    windows.open = {QStringLiteral("GTA2 en r\u00e9seau")};
    ASSERT_TRUE(settles([this] { return !join->timerCheckLaunched->isActive(); }));
    EXPECT_EQ(windows.raised, QList<ForeignWindows::Id>{100});
    EXPECT_TRUE(grab.grabbed);
}

TEST_F(Joining, OnlyTheAnswerAboutTheAskedHostStartsAnything)
{
    logIn();
    // Nobody asked: an unsolicited reply is no reason to touch GTA2.
    whoReplyFor(QStringLiteral("bob"), QStringLiteral("127.0.0.5"));
    sync();
    // With behindRouter false, the notice is sent without the mark: "J".
    behindRouter = false;
    join->lstGames_DblClick(QStringLiteral("bob"), QStringLiteral("10.5"), QStringLiteral("me"));
    sync();
    EXPECT_EQ(sentLines(), (QStringList{QStringLiteral("WHO bob"), QStringLiteral("NOTICE bob :J")}));
    // A reply about somebody else while the join waits.
    whoReplyFor(QStringLiteral("mallory"), QStringLiteral("127.0.0.66"));
    // "Bob" differs from "bob" only in case and still starts nothing.
    whoReplyFor(QStringLiteral("Bob"), QStringLiteral("127.0.0.67"));
    sync();
    EXPECT_TRUE(gta2.writtenAddresses.isEmpty());
    EXPECT_TRUE(runnerCalls().isEmpty());
    EXPECT_TRUE(join->isWaitingForHost());

    whoReplyFor(QStringLiteral("bob"), QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(settles([this] { return gameStarted(); }, 20000));
    EXPECT_EQ(gta2.writtenAddresses, QStringList{QStringLiteral("127.0.0.5")});
    // A second answer to the same question starts nothing more.
    const int calls = int(runnerCalls().size());
    whoReplyFor(QStringLiteral("bob"), QStringLiteral("127.0.0.6"));
    sync();
    EXPECT_EQ(runnerCalls().size(), calls);
    EXPECT_EQ(gta2.writtenAddresses.size(), 1);
}

TEST_F(Joining, WithoutAnAnswerTheListComesBack)
{
    logIn();
    // Cuts the WHO wait to 100 ms so the timeout path runs quickly.
    join->setWhoReplyDeadlineMs(100);
    join->lstGames_DblClick(QStringLiteral("bob"), QStringLiteral("10.5"), QStringLiteral("me"));
    EXPECT_FALSE(listEnabled);
    ASSERT_TRUE(settles([this] { return listEnabled; }));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().startsWith(QStringLiteral("bob could not be reached"))) << said.last().toStdString();
    EXPECT_FALSE(join->isWaitingForHost());
    // The late answer is no longer wanted.
    whoReplyFor(QStringLiteral("bob"), QStringLiteral("127.0.0.5"));
    sync();
    // No runner call, so neither the import nor the start happened.
    EXPECT_TRUE(runnerCalls().isEmpty());
}

TEST_F(Joining, ALostConnectionGivesTheListBackAndSaysSo)
{
    logIn();
    join->lstGames_DblClick(QStringLiteral("bob"), QStringLiteral("10.5"), QStringLiteral("me"));
    EXPECT_FALSE(listEnabled);
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    // The server side closes the socket, which makes the session emit disconnected.
    peer->disconnectFromHost();
    ASSERT_TRUE(disconnected.wait(5000));
    // Checked right after the signal without settles(): the list has already come back.
    EXPECT_TRUE(listEnabled);
    EXPECT_FALSE(join->isWaitingForHost());
    EXPECT_FALSE(join->timerWhoReply->isActive());
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.last(), QStringLiteral("The connection to the lobby was lost before the server said where bob's computer "
                                          "is. Pick the game again once you are back in the lobby."));
}

TEST_F(Joining, RefusedDoubleClicksSendNothing)
{
    logIn();
    // Three refusals in turn: the own game ("me" is both host and own nick), a network window that
    // is already open, and release 10.3 against the required 10.5. Each says one line and sends
    // nothing.
    join->lstGames_DblClick(QStringLiteral("me"), QStringLiteral("10.5"), QStringLiteral("me"));
    windows.open = {QStringLiteral("Network GTA2")};
    join->lstGames_DblClick(QStringLiteral("bob"), QStringLiteral("10.5"), QStringLiteral("me"));
    windows.open.clear();
    gta2.text = QStringLiteral("10.3.0.0");
    gta2.code = QStringLiteral("1");
    join->lstGames_DblClick(QStringLiteral("bob"), QStringLiteral("10.5"), QStringLiteral("me"));
    sync();
    EXPECT_TRUE(sentLines().isEmpty());
    EXPECT_TRUE(listEnabled);
    EXPECT_EQ(said, (QStringList{QStringLiteral("You can't join your own game.  You can play with yourself offline!"),
                                 QStringLiteral("Close GTA2 network window before trying to join a new game"),
                                 QStringLiteral("You have v10.3.  You need GTA2 v10.5 to join this game.")}));
}

TEST_F(Joining, AFailedStartOrAMissingWindowIsSaidAndUnlocksTheList)
{
    logIn();
    // The runner now fails the reg import, so the launch fails with the DirectX message.
    writeRunner(false);
    join->cmdJoin_Click(QStringLiteral("127.0.0.5"));
    // Waits for at least two chat lines; the first one must be the launch failure.
    ASSERT_TRUE(settles([this] { return said.size() >= 2; }, 20000));
    EXPECT_EQ(said.first(), QStringLiteral("Unable to launch GTA2.  You may need to update DirectX."));
    EXPECT_FALSE(gameStarted());
    EXPECT_TRUE(listEnabled);

    // GTA2 starts but shows no network window: it is looked for while GTA2 runs, however long
    // that takes, and given up with a message once GTA2 has ended.
    said.clear();
    writeRunner(true);
    QSignalSpy launched(join.get(), &JoiningController::launched);
    join->cmdJoin_Click(QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(launched.wait(20000));
    // Counts the window checks: 30 of them at 10 ms show the search goes on for about 300 ms
    // without giving up or saying anything.
    QSignalSpy looked(join->timerCheckLaunched, &QTimer::timeout);
    ASSERT_TRUE(settles([&] { return looked.size() >= 30; }));
    EXPECT_TRUE(join->timerCheckLaunched->isActive());
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();

    // Removing the games-run file ends the runner's loop, so GTA2 "ends" without its window ever
    // appearing.
    endGames();
    ASSERT_TRUE(settles([this] { return !said.isEmpty(); }));
    EXPECT_FALSE(join->timerCheckLaunched->isActive());
    EXPECT_EQ(said.last(), QStringLiteral("GTA2 ended before its network window appeared. Check that GTA2 starts on "
                                          "this computer, then join again."));
    // The key grab was never taken because no window appeared.
    EXPECT_FALSE(grab.grabbed);
}
