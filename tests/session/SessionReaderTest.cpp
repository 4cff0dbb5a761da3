// The bytes from the server, cut into lines however they arrive.
#include "SessionFixture.h"

TEST_F(SessionTest, WholeLinesAreHandledHoweverTheyArrive)
{
    connectSession();
    serverSends(":bob!u@h PRIV");
    serverSends("MSG #lobby :split\r");
    serverSends("\n:bob!u@h PRIVMSG #lobby :with a\rCR inside\r\n\n");
    serverSends(":bob!u@h PRIVMSG #lobby :bare LF\n");
    serverSends(":bob!u@h PRIVMSG #lobby :caf\xe9 \x80\r\n");
    sync();
    EXPECT_EQ(events->chat(), QStringList({"<bob> split", "<bob> with aCR inside", "<bob> bare LF", QString::fromUtf8("<bob> café €")}));
}

TEST_F(SessionTest, AnOverlongLineIsCutWithANoteAndTheConnectionGoesOn)
{
    connectSession();
    const QByteArray head = ":bob!u@h PRIVMSG #lobby :";
    serverSends(head + QByteArray(100000, 'z'));
    serverSends("still the same line\r\n:bob!u@h PRIVMSG #lobby :next\r\n");
    sync();
    EXPECT_EQ(events->take(),
              QStringList({"chat[Info] A line from the Skelmar server was longer than 16384 characters; its end was dropped.",
                           "chat[Channel] <bob> " + QString(16384 - head.size(), u'z'), "chat[Channel] <bob> next"}));
    EXPECT_EQ(session->status(), LobbyStatus::Connected);
}

TEST_F(SessionTest, NothingAfterADisconnectingLineIsHandled)
{
    connectSession();
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    // One piece: the refusal, a line behind it, and the start of another.
    serverSends(":irc.test.local 433 * me :Nickname already in use\r\n"
                ":bob!u@h PRIVMSG #lobby :after the end\r\n"
                ":bob!u@h PRIVMSG #lobby :unfinished");
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(events->take(), QStringList({"chat[Error] <!> Your name is either in use or contains illegal characters.",
                                           "refused", "chat[Info] * Disconnected *", "disconnected"}));

    // The unfinished line of the old connection is not glued to the first line of the next.
    connectSession();
    serverSends(" tail\r\n:bob!u@h PRIVMSG #lobby :fresh\r\n");
    sync();
    EXPECT_EQ(events->take(), QStringList({"chat[Channel] <bob> fresh"}));
}

TEST_F(SessionTest, FedBytesTakeTheReadersPath)
{
    connectSession();
    session->feedForTesting(":bob!u@h PRIVMSG #lobby :one\r\n:bob!u@h PRIV");
    session->feedForTesting("MSG #lobby :two\n:irc.test.local 376 me :End\r\nPING :fed\r\n");
    EXPECT_EQ(events->take(), QStringList({"chat[Channel] <bob> one", "chat[Channel] <bob> two", "greeting ended"}));
    sync();
    // The keep-alive is answered as it is read, ahead of the greeting's end handed on with it.
    EXPECT_EQ(sentLines(), QStringList({"PONG :fed", "MODE me -x", "JOIN #lobby abc"}));

    // Without a connection what the session would answer cannot go out, and it says so.
    session->disconnectFromLobby();
    events->take();
    session->feedForTesting(":irc.test.local 376 me :End\r\n");
    EXPECT_EQ(events->take(), QStringList({"chat[Error] Unable to send data.", "chat[Error] Unable to send data.", "greeting ended"}));
}
