// The window on a real lobby server on 127.0.0.1, with a second user written here as a plain
// IRC client: the session's events show in the chat view, the user list and the count, and the
// chat input talks in the channel.
#include "ConnectedWindowFixture.h"

#include "support/LocalServers.h"

namespace {
const QString kMark = QString(QChar(1));

// A bare IRC client: sends lines, collects the lines it receives.
class RawIrcClient {
public:
    bool connectTo(quint16 port)
    {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        return socket_.waitForConnected(5000);
    }
    void send(const QString& line)
    {
        socket_.write(line.toLatin1() + "\r\n");
        socket_.flush();
    }
    // Waits for a received line holding `text`; lines before it are passed over.
    bool waitFor(const QString& text, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                while (socket_.canReadLine()) {
                    const QString line = QString::fromLatin1(socket_.readLine()).trimmed();
                    if (line.startsWith(QLatin1String("PING ")))
                        send(QStringLiteral("PONG ") + line.mid(5));
                    if (line.contains(text))
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

private:
    QTcpSocket socket_;
};
} // namespace

class NgircdLobbyTest : public ShellTest {
protected:
    bool chatShows(const QString& line, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return window->chatText().contains(line + QStringLiteral("\r\n")); }, timeoutMs);
    }

    localservers::Ngircd ngircd;
    FakePings pings;
};

TEST_F(NgircdLobbyTest, TheWindowFollowsTheChannelAndTalksInIt)
{
    ASSERT_TRUE(ngircd.start()) << ngircd.why().toStdString();
    pings.autoAnswer = 12;
    ping = &pings;

    frmSkelmar& w = start();
    noTimeStamps();
    w.txtNick->setText(QStringLiteral("me"));
    // Opening the session sends the login; the greeting's end makes it join.
    LobbyLogin login = testLogin(ngircd.port());
    login.password = QStringLiteral("vell");
    w.core().session().open(login);
    ASSERT_TRUE(chatShows(QStringLiteral("Login complete."), 10000)) << w.chatText().toStdString();
    EXPECT_TRUE(chatShows(QStringLiteral("The server detected your IP address as 127.0.0.1")));
    EXPECT_TRUE(chatShows(QStringLiteral("* me has joined ( - )")));
    EXPECT_TRUE(w.cmdChat->isEnabled());
    EXPECT_TRUE(w.core().timer("timerClearOldGames")->isActive());
    EXPECT_TRUE(pings.requests.empty()); // no ping for one's own join

    RawIrcClient bob;
    ASSERT_TRUE(bob.connectTo(ngircd.port()));
    bob.send("PASS vell");
    bob.send("NICK bob");
    bob.send("USER bob 0 * :Skelmar 24 2");
    ASSERT_TRUE(bob.waitFor(" 376 "));
    bob.send("JOIN #lobby abc");
    ASSERT_TRUE(bob.waitFor(" 366 "));
    EXPECT_TRUE(chatShows(QStringLiteral("* bob has joined ( 12 )")));
    EXPECT_EQ(pings.addresses(), QStringList({"127.0.0.1"}));
    EXPECT_EQ(w.lblCount->text(), QStringLiteral("2 players"));

    bob.send("PRIVMSG #lobby :hello <everyone>");
    bob.send("PRIVMSG #lobby :" + kMark + "ACTION dances" + kMark);
    bob.send("PRIVMSG me :psst");
    EXPECT_TRUE(chatShows(QStringLiteral("<bob> hello <everyone>")));
    EXPECT_TRUE(chatShows(QStringLiteral("- bob dances")));
    EXPECT_TRUE(chatShows(QStringLiteral("message from <bob> psst")));

    w.txtChatMsg->setText(QStringLiteral("hi bob"));
    w.cmdChat_Click();
    EXPECT_TRUE(bob.waitFor(":me!~me@127.0.0.1 PRIVMSG #lobby :hi bob"));
    w.txtChatMsg->setText(QStringLiteral("/msg bob secret"));
    w.cmdChat_Click();
    EXPECT_TRUE(bob.waitFor("PRIVMSG bob :secret"));
    w.txtChatMsg->setText(QStringLiteral("/me waves back"));
    w.cmdChat_Click();
    EXPECT_TRUE(bob.waitFor("PRIVMSG #lobby :" + kMark + "ACTION waves back" + kMark));

    bob.send("NICK Bobby");
    EXPECT_TRUE(chatShows(QStringLiteral("* bob is now known as Bobby")));
    EXPECT_EQ(shownRows(w.lstUsers), QStringList({"Bobby", "me"}));

    bob.send("PART #lobby");
    EXPECT_TRUE(chatShows(QStringLiteral("* Bobby has left")));
    EXPECT_EQ(w.lblCount->text(), QStringLiteral("1 player"));
    EXPECT_FALSE(w.chatText().contains(QStringLiteral("Error processing")));
}
