// A lobby session as a real ngircd sent it (recorded by record_ngircd_traffic.py), replayed to
// the session by a scripted server: the whole conversation the session makes of it.
#include "SessionFixture.h"

#include "support/ScriptedTcpServer.h"

namespace {
// Rebuilds the recording as the server sent it: each non-empty line gets CRLF back. An unreadable
// file yields an empty array, which the test's first assertion rejects.
QByteArray recordedTraffic()
{
    QFile file(QStringLiteral(SKELMAR_SOURCE_DIR "/tests/session/ngircd_traffic.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            bytes += line + "\r\n";
    return bytes;
}
} // namespace

// A scripted server replays the recording to a real session, and the test checks both what the
// session sent back and every event it emitted.
TEST_F(SessionTest, ARecordedNgircdSessionReadsAsItHappened)
{
    ScriptedTcpServer lobby;
    lobby.answer = recordedTraffic();
    ASSERT_FALSE(lobby.answer.isEmpty());
    lobby.answerAfter = "Skelmar R- 2\r\n"; // the end of the login
    lobby.closeAfterAnswer = false;
    ASSERT_TRUE(lobby.listen());

    session->open(loginAt(lobby.port()));
    // "left dave quit" is the last event of the recording, so once it shows up everything before
    // it has been handled.
    ASSERT_TRUE(settles([&] { return events->all.contains(QStringLiteral("left dave quit")); }, 10000))
        << events->all.join(u'\n').toStdString();
    // Six lines are expected: the three login lines, the PONG, MODE and JOIN.
    ASSERT_TRUE(settles([&] { return lobby.lines().size() >= 6; }));

    // The keep-alive came in the same burst as the end of the greeting: it is answered when it is
    // read, ahead of what the lines before it lead to.
    EXPECT_EQ(lobby.lines(), QStringList({"PASS vell", "NICK me", "USER me 127.0.0.1 Skelmar :Skelmar R- 2",
                                          "PONG :irc.test.local", "MODE me -x", "JOIN #lobby abc"}))
        << "one answer to the one PING (the features line's CASEMAPPING is no PING)";
    // The whole event record, in order, from the connection notice to dave's quit; any extra,
    // missing or reordered event fails here.
    EXPECT_EQ(events->all, QStringList({
                               "chat[Info] > Connected to Skelmar server.",
                               "chat[Info] Logging in...",
                               "connected",
                               "greeting ended",
                               "chat[Info] The server detected your IP address as 127.0.0.1",
                               "chat[Event] * me has joined ( - )",
                               "joined me 127.0.0.1 -, self",
                               "names me",
                               "chat[Info] Login complete.",
                               "login complete",
                               "chat[Event] * bob has joined ( 12 )",
                               "joined bob 127.0.0.1 12",
                               "chat[Channel] <bob> hello everyone",
                               "chat[Channel] - bob waves",
                               "chat[Private] message from <bob> psst, want a game?",
                               "game bob 10.5 c76 127.0.0.1 12",
                               "chat[Event] * carl has joined ( 12 )",
                               "joined carl 127.0.0.1 12",
                               "game carl 9.6 c10 127.0.0.1 12 R",
                               "chat[Event] * op has joined ( 12 )",
                               "joined op 127.0.0.1 12",
                               "names op carl bob me",
                               "chat[Event] * carl was wasted",
                               "left carl kick",
                               "who bob 127.0.0.1 127.0.0.1",
                               "chat[Event] * bob is now known as bobby",
                               "renamed bob bobby",
                               "closed bobby",
                               "chat[Event] * bobby has left",
                               "left bobby part",
                               "chat[Event] * dave has joined ( 12 )",
                               "joined dave 127.0.0.1 12",
                               "chat[Event] * dave has quit",
                               "left dave quit",
                           }));
}
