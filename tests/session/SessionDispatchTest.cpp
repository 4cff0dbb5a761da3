// What each kind of line from the server becomes: chat lines, the session's signals and the
// lines it sends back.
#include "SessionFixture.h"

#include "games/GameListModel.h"
#include "lobby/GameListFeed.h"

namespace {
// The Ctrl-A character that wraps CTCP messages such as ACTION and VERSION.
const QString kMark = QString(QChar(1));
} // namespace

// Every test here starts connected, with no events and nothing yet said by the server.
class SessionDispatchTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        connectSession();
    }
    // The server says `lines`; waits until they are handled; the events they caused.
    QStringList after(const QStringList& lines)
    {
        serverSays(lines);
        sync();
        return events->take();
    }
};

// Without "!" in the prefix the whole prefix is the speaker. ACTION becomes "- bob waves". The
// command is matched in any case, and markup is passed on untouched. A private CTCP VERSION is
// dropped, and a message to another channel shows as private with "(!!!)" and its target.
TEST_F(SessionDispatchTest, ChatLinesShowWhoSaidWhatAsPlainText)
{
    EXPECT_EQ(after({":irc.test.local PRIVMSG #lobby :from the server",              // no "!": the whole name
                     ":bob!~b@127.0.0.1 PRIVMSG #lobby :" + kMark + "ACTION waves" + kMark, // one-word action
                     ":bob!~b@127.0.0.1 privmsg #lobby :<b>bold</b> &amp;",            // the command in any case
                     ":bob!~b@127.0.0.1 PRIVMSG me :psst",
                     ":bob!~b@127.0.0.1 PRIVMSG me :" + kMark + "VERSION" + kMark, // a query: neither shown nor answered
                     ":bob!~b@127.0.0.1 PRIVMSG #other :hi"}),
              QStringList({"chat[Channel] <irc.test.local> from the server", "chat[Channel] - bob waves",
                           "chat[Channel] <bob> <b>bold</b> &amp;", "chat[Private] message from <bob> psst",
                           "chat[Private] (!!!) <bob> #other :hi"}));
    // Nothing goes back to the server, so the VERSION query got no answer.
    EXPECT_EQ(sentLines(), QStringList());
}

// Welcome and other numerics, notices, MODE, QUIT without a reason, a bare prefix and an empty
// line: none of them must show, signal or send anything.
TEST_F(SessionDispatchTest, LinesThatAreNotActedOnLeaveNoTrace)
{
    EXPECT_EQ(after({":irc.test.local 001 me :Welcome to the test lobby", "NOTICE AUTH :*** Looking up",
                     ":irc.test.local 431 me :No nickname given", ":irc.test.local 999 me x y", ":irc.test.local 366 me #lobby :End",
                     ":bob!u@h QUIT", ":onlyprefix", "", ":bob!u@h MODE #lobby +o bob"}),
              QStringList());
    EXPECT_EQ(sentLines(), QStringList());
}

// End of MOTD (376) is the end of the greeting: the session sets its own mode and joins the
// channel.
TEST_F(SessionDispatchTest, EndOfGreetingJoinsTheChannel)
{
    EXPECT_EQ(after({":irc.test.local 376 me :End of MOTD command"}), QStringList{"greeting ended"});
    EXPECT_EQ(sentLines(), QStringList({"MODE me -x", "JOIN #lobby abc"}));
}

// Names lose their "@" and "+" marks, both of them in "@+both". The first names reply after
// connecting completes the login. Later replies only list names, and a new connection completes it
// again.
TEST_F(SessionDispatchTest, NamesGiveBareNicksAndTheFirstCompletesTheLogin)
{
    EXPECT_FALSE(session->isLoggedIn());
    EXPECT_EQ(after({":irc.test.local 353 me = #lobby :me @op +Voice plain @+both"}),
              QStringList({"names me op Voice plain both", "chat[Info] Login complete.", "login complete"}));
    EXPECT_TRUE(session->isLoggedIn());
    // Login is announced once per connection.
    EXPECT_EQ(after({":irc.test.local 353 me = #lobby :@op +Voice plain", ":irc.test.local 366 me #lobby :End of NAMES list"}),
              QStringList({"names op Voice plain"}));

    session->disconnectFromLobby();
    EXPECT_FALSE(session->isLoggedIn());
    connectSession();
    EXPECT_EQ(after({":irc.test.local 353 me = #lobby :me bob"}),
              QStringList({"names me bob", "chat[Info] Login complete.", "login complete"}));
}

// NICK works with and without a colon before the new nick. PART and QUIT both report the user as
// left, each with its own kind.
TEST_F(SessionDispatchTest, UsersComeGoAndChangeTheirNicks)
{
    EXPECT_EQ(after({":alice!u@h NICK :Zoe", ":ghost!u@h NICK spirit", ":Carl!u@h PART #lobby", ":Zoe!u@h QUIT :Quit: bye"}),
              QStringList({"chat[Event] * alice is now known as Zoe", "renamed alice Zoe",
                           "chat[Event] * ghost is now known as spirit", "renamed ghost spirit",
                           "chat[Event] * Carl has left", "left Carl part", "chat[Event] * Zoe has quit", "left Zoe quit"}));
}

// Kicking another user only shows and reports it. Kicking me shows the whole reason, colon
// included, reports it and disconnects with a QUIT.
TEST_F(SessionDispatchTest, AKickWastesAnotherUserAndEndsTheConnectionForTheUser)
{
    EXPECT_EQ(after({":op!u@h KICK #lobby carl :flooding"}), QStringList({"chat[Event] * carl was wasted", "left carl kick"}));
    EXPECT_EQ(sentLines(), QStringList());

    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    serverSays({":op!u@h KICK #lobby me :go away: now"});
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(events->take(), QStringList({"chat[Error] You were kicked ( go away: now )", "kicked out: go away: now",
                                           "chat[Info] * Disconnected *", "disconnected"}));
    ASSERT_TRUE(settles([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(sentLines(), QStringList{"QUIT :Skelmar"});
}

// The lines are 433 and 432 for the name, 473, 475 and 471 for an updating server, and 474 for a
// ban. The community domain from the ini is named in the "updating" text. Each case logs in first,
// so the check that the login is undone means something, and reconnects after.
TEST_F(SessionDispatchTest, RefusalsOfTheLoginSayWhyAndDisconnect)
{
    writeIni("[links]\ncommunity_domain = lobby.test\n");
    const QString updating =
        QStringLiteral("Server is being updated.  Try connecting again or check lobby.test for information.");
    struct Case {
        const char* line;
        QString shown;
    };
    const Case cases[] = {
        {":irc.test.local 433 * me :Nickname already in use", "<!> Your name is either in use or contains illegal characters."},
        {":irc.test.local 432 * me^ :Erroneous nickname", "<!> Your name is either in use or contains illegal characters."},
        {":irc.test.local 473 me #lobby :Cannot join channel (+i)", updating},
        {":irc.test.local 475 me #lobby :Cannot join channel (+k)", updating},
        {":irc.test.local 471 me #lobby :Cannot join channel (+l)", updating},
        {":irc.test.local 474 me #lobby :Cannot join channel (+b)", "Your IP address is banned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A names reply with my nick completes the login for this case.
        after({":irc.test.local 353 me = #lobby :me bob"});
        QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
        serverSays({QString::fromLatin1(c.line)});
        ASSERT_TRUE(disconnected.wait(5000));
        EXPECT_EQ(events->take(), QStringList({"chat[Error] " + c.shown, "refused", "chat[Info] * Disconnected *", "disconnected"}));
        ASSERT_TRUE(settles([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(sentLines(), QStringList{"QUIT :Skelmar"});
        EXPECT_FALSE(session->isLoggedIn());
        connectSession();
    }
}

// My own JOIN shows the address the server saw and is never pinged. Bob's JOIN waits for his ping
// of 35. Carl has no host, so the lookup is asked with an empty name.
TEST_F(SessionDispatchTest, JoinsShowTheJoinersPingAndTheUsersOwnAddress)
{
    pings.autoAnswer = 35;
    serverSays({":me!~me@127.0.0.7 JOIN :#lobby"});
    // fresh() counts events not yet taken; the ping answer comes through the event loop, so its
    // count is awaited.
    ASSERT_TRUE(settles([&] { return events->fresh() >= 3; }));
    EXPECT_EQ(events->take(),
              QStringList({"chat[Info] The server detected your IP address as 127.0.0.7", "chat[Event] * me has joined ( - )",
                           "joined me 127.0.0.7 -, self"}));
    EXPECT_TRUE(pings.requests.empty()) << "nobody pings themselves";

    serverSays({":bob!~bob@127.0.0.9 JOIN :#lobby"});
    ASSERT_TRUE(settles([&] { return events->fresh() >= 2; }));
    EXPECT_EQ(events->take(), QStringList({"chat[Event] * bob has joined ( 35 )", "joined bob 127.0.0.9 35"}));
    EXPECT_EQ(pings.addresses(), QStringList({"127.0.0.9"}));

    // Without a host to resolve, the address is empty and the ping gives no answer ("-").
    pings.autoAnswer = std::nullopt;
    serverSays({":carl JOIN :#lobby"});
    ASSERT_TRUE(settles([&] { return events->fresh() >= 2; }));
    EXPECT_EQ(events->take(), QStringList({"chat[Event] * carl has joined ( - )", "joined carl  -"}));
    EXPECT_EQ(names.names().last(), QString());
}

// Both pings are sent at once, in arrival order. Carl's answer (request 1) comes first yet
// releases nothing, since bob's JOIN is still waiting. Bob's answer then lets out bob's join, his
// chat line and carl's join, in order. The non-game notice adds nothing.
TEST_F(SessionDispatchTest, ASlowPingHoldsBackTheLinesBehindItButNotTheSession)
{
    pings.answersByItself = false;
    serverSays({":bob!~bob@127.0.0.9 JOIN :#lobby", ":bob!~bob@127.0.0.9 PRIVMSG #lobby :hi, I am bob",
                ":carl!~carl@127.0.0.10 JOIN :#lobby", ":op!u@h NOTICE me :not a game notice at all"});
    sync();
    // Both pings are under way at once, in arrival order, and nothing passes bob's line.
    ASSERT_TRUE(settles([&] { return pings.requests.size() == 2; }));
    EXPECT_EQ(pings.addresses(), QStringList({"127.0.0.9", "127.0.0.10"}));
    pings.answer(1, 20);
    sync();
    EXPECT_EQ(events->take(), QStringList());

    pings.answer(0, 480);
    ASSERT_TRUE(settles([&] { return events->fresh() >= 5; }));
    EXPECT_EQ(events->take(), QStringList({"chat[Event] * bob has joined ( 480 )", "joined bob 127.0.0.9 480",
                                           "chat[Channel] <bob> hi, I am bob", "chat[Event] * carl has joined ( 20 )",
                                           "joined carl 127.0.0.10 20"}));
}

TEST_F(SessionDispatchTest, LinesWaitingWhenTheConnectionEndsAreDropped)
{
    pings.answersByItself = false;
    serverSays({":bob!~bob@127.0.0.9 JOIN :#lobby", ":bob!~bob@127.0.0.9 PRIVMSG #lobby :too late"});
    ASSERT_TRUE(settles([&] { return pings.requests.size() == 1; }));
    // Disconnecting while bob's ping is pending must drop both of his waiting lines.
    session->disconnectFromLobby();
    events->take();
    pings.answer(0, 30);
    // Listens for any chat line for 200 ms after the late ping answer.
    QSignalSpy anything(&events->texts, &LobbyTexts::chatLine);
    EXPECT_FALSE(anything.wait(200));

    // The next connection starts clean.
    connectSession();
    pings.answersByItself = true;
    pings.autoAnswer = 31;
    serverSays({":dave!~d@127.0.0.11 JOIN :#lobby"});
    ASSERT_TRUE(settles([&] { return events->fresh() >= 2; }));
    EXPECT_EQ(events->take(), QStringList({"chat[Event] * dave has joined ( 31 )", "joined dave 127.0.0.11 31"}));
}

// Channel notices announce games; private "J" and "JR" say a player is coming, "R" marking them;
// "C" closes the sender's game. A server notice too long for a game and one with an unknown
// release give nothing. A ping of 0 shows as "-".
TEST_F(SessionDispatchTest, GameNoticesBecomeGamesClosesAndComingPlayers)
{
    pings.autoAnswer = 0; // a host on the same machine: no usable time
    serverSays({":bob!~b@127.0.0.9 NOTICE #lobby :24C", ":carl!~c@127.0.0.10 NOTICE #lobby :05R",
                ":dave!~d@127.0.0.11 NOTICE me :J", ":erin!~e@127.0.0.12 NOTICE me :JR", ":bob!~b@127.0.0.9 NOTICE #lobby :C",
                ":irc.test.local NOTICE me :*** Your host is irc.test.local", // too long for a game
                ":frank!~f@127.0.0.13 NOTICE #lobby :4A1"});                 // no such release
    sync();
    ASSERT_TRUE(settles([&] { return events->fresh() >= 7; }));
    EXPECT_EQ(events->take(), QStringList({"game bob 10.5 c76 127.0.0.9 -", "game carl 9.6 c- 127.0.0.10 - R",
                                           "chat[Event] dave is trying to join your game", "coming dave",
                                           "chat[Event] erin (R) is trying to join your game", "coming erin R",
                                           "closed bob"}));
    // Only announcements ask for their host.
    EXPECT_EQ(names.names(), QStringList({"127.0.0.9", "127.0.0.10"}));
}

// An announcement is read once and reaches the list as what it says: the host's nick and
// release stay typed, and only the cells are text.
TEST_F(SessionDispatchTest, AnAnnouncementReachesTheGameListTyped)
{
    // The feed puts the session's game announcements into the model.
    GameListModel games;
    GameListFeed feed(games, *session);
    pings.autoAnswer = 35;
    serverSays({":bob!~b@127.0.0.9 NOTICE #lobby :24CR", ":ann!~a@127.0.0.10 NOTICE #lobby :3"});
    ASSERT_TRUE(settles([&] { return games.rowCount() == 2; }));
    // Bob's game is in row 1 and ann's in row 0.
    const QModelIndex bob = games.index(1, GameListModel::NameColumn);
    EXPECT_EQ(games.data(bob, GameListModel::HostNickRole).toString(), QStringLiteral("bob"));
    EXPECT_EQ(games.data(bob, GameListModel::ReleaseRole).toString(), QStringLiteral("10.5"));
    QStringList cells;
    for (int c = 0; c < GameListModel::ColumnCount; ++c)
        cells << games.data(games.index(1, c)).toString();
    // The cells are text, while the nick and release roles above stay apart from the name shown as
    // "bob (R)".
    EXPECT_EQ(cells, QStringList({"bob (R)", "10.5", "Gabon", "0", "35"}));
    EXPECT_EQ(games.data(games.index(0, GameListModel::NameColumn), GameListModel::ReleaseRole).toString(),
              QStringLiteral("9.6F"));
    // One question per announcement: the notice was not read again for its host.
    EXPECT_EQ(names.names(), QStringList({"127.0.0.9", "127.0.0.10"}));
}

// A WHO reply (352) names the nick, and its host is looked up to give the address. Only
// bob.example is resolved here, and no ping is sent. The end-of-WHO line (315) adds nothing.
TEST_F(SessionDispatchTest, AWhoReplyNamesTheHostAndItsAddress)
{
    names.autoAnswer = [](const QString& name) { return name == QLatin1String("bob.example") ? QStringLiteral("127.0.0.9") : QString(); };
    serverSays({":irc.test.local 352 me * ~bobuser bob.example irc.test.local bob H :0 Skelmar 24C 2",
                ":irc.test.local 315 me bob :End of WHO list"});
    ASSERT_TRUE(settles([&] { return events->fresh() > 0; }));
    EXPECT_EQ(events->take(), QStringList({"who bob bob.example 127.0.0.9"}));
    EXPECT_TRUE(pings.requests.empty());

    // A reply too short to name a nick asks nobody and says nothing.
    serverSays({":irc.test.local 352 me * ~u short.example", ":irc.test.local PRIVMSG #lobby :after"});
    ASSERT_TRUE(settles([&] { return events->fresh() > 0; }));
    EXPECT_EQ(events->take(), QStringList({"chat[Channel] <irc.test.local> after"}));
    EXPECT_EQ(names.names(), QStringList({"bob.example"}));
}
