// Replies whose handling the session has mended: only real PING lines are answered, the nick
// marks come from the server's own PREFIX, a greeting without MOTD still joins, and the
// server's ERROR reason reaches the user.
#include "SessionFixture.h"

class SessionRepliesTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        connectSession();
    }
};

TEST_F(SessionRepliesTest, OnlyLinesWhoseCommandIsPingAreAnswered)
{
    struct Case {
        const char* line;
        QStringList sent;
    };
    const Case cases[] = {
        {"PING :irc.test.local", {"PONG :irc.test.local"}},
        {"PING 12345", {"PONG 12345"}},
        {"ping :lower", {"PONG :lower"}},
        {":irc.test.local PING :with.prefix", {"PONG :with.prefix"}},
        {"PING", {}}, // nothing to echo: an empty PONG would only be refused
        {":bob!u@h PRIVMSG #lobby :PING me later", {}},
        {":irc.test.local 005 me CASEMAPPING=rfc1459 PREFIX=(ov)@+ :are supported by this server", {}},
        {":bob!u@h NOTICE #lobby :PINGPONG", {}},
    };
    for (const Case& c : cases) {
        serverSays({QString::fromLatin1(c.line)});
        sync();
        EXPECT_EQ(sentLines(), c.sent) << c.line;
    }
    // The chat line that held the word is still shown.
    EXPECT_EQ(events->chat(), QStringList{"<bob> PING me later"});
}

TEST_F(SessionRepliesTest, NickMarksAreThoseTheServerNames)
{
    struct Case {
        const char* features; // nullptr: no 005 PREFIX this time
        const char* names;
        QString nicks;
    };
    const Case cases[] = {
        // Without a PREFIX every usual mark goes, the half-operator's "%" too.
        {nullptr, "~owner &admin @op %half +voice plain", "owner admin op half voice plain"},
        {"PREFIX=(qaohv)~&@%+", "~owner &admin @op %half +voice @+both", "owner admin op half voice both"},
        {"PREFIX=(Yov)!@+", "!odd @op +v %notamark", "odd op v %notamark"},
        {"PREFIX=", "@at plain", "@at plain"}, // the server marks nobody
        {"PREFIX=garbage", "@at plain", "@at plain"}, // no usable PREFIX: the marks stay as they were
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        if (c.features)
            serverSays({QStringLiteral(":irc.test.local 005 me CHANTYPES=# %1 NETWORK=x :are supported by this server")
                            .arg(QLatin1String(c.features))});
        serverSays({QStringLiteral(":irc.test.local 353 me = #lobby :%1").arg(QLatin1String(c.names))});
        sync();
        EXPECT_EQ(events->take().filter(QStringLiteral("names ")), QStringList{"names " + c.nicks});
    }

    // A half-operator listed without the mark leaves under the same nick it was listed with.
    session->disconnectFromLobby();
    connectSession();
    serverSays({":irc.test.local 005 me PREFIX=(qaohv)~&@%+ :are supported by this server",
                ":irc.test.local 353 me = #lobby :me %bob", ":bob!u@h QUIT :bye"});
    sync();
    EXPECT_EQ(events->take(), QStringList({"names me bob", "chat[Info] Login complete.", "login complete",
                                           "chat[Event] * bob has quit", "left bob quit"}));
}

TEST_F(SessionRepliesTest, AGreetingWithoutMotdEndsLikeOneWith)
{
    serverSays({":irc.test.local 422 me :MOTD file is missing"});
    sync();
    EXPECT_EQ(events->take(), QStringList{"greeting ended"});
    EXPECT_EQ(sentLines(), QStringList({"MODE me -x", "JOIN #lobby abc"}));
}

TEST_F(SessionRepliesTest, TheServersReasonComesWithTheClose)
{
    QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
    serverSays({"ERROR :Closing Link: me[127.0.0.1] (Bad Password)"});
    peer->disconnectFromHost();
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(events->take(), QStringList({"chat[Error] The Skelmar server closed the connection (\"Closing Link: "
                                           "me[127.0.0.1] (Bad Password)\"). Press Connect to log in again.",
                                           "chat[Error] Unable to send data.", "chat[Info] * Disconnected *", "disconnected"}));

    // The reason belongs to that connection only.
    connectSession();
    peer->disconnectFromHost();
    ASSERT_TRUE(disconnected.wait(5000));
    EXPECT_EQ(events->take().first(),
              QStringLiteral("chat[Error] The Skelmar server closed the connection. Press Connect to log in again."));
}
