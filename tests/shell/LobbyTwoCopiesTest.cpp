// Two copies of the program meet in a real lobby: bootstrap over HTTP, login to ngircd,
// the user list, channel chat, an action and a private message, and Disconnect.
#include "ShellFixture.h"
#include "ViewRows.h"

#include "support/BootstrapScramble.h"
#include "support/LocalServers.h"
#include "support/PeFixture.h"
#include "support/RawIrcClient.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>

namespace {
// True when the nick is among the rows the list view shows, read through shownRows.
bool listed(const QListView* list, const QString& nick) { return shownRows(list).contains(nick); }

} // namespace

TEST_F(ShellTest, TwoCopiesMeetChatAndLeave)
{
    localservers::Ngircd irc;
    ASSERT_TRUE(irc.start()) << irc.why().toStdString();
    localservers::HttpServer http;
    // The bootstrap body is "0", then the channel key, channel name, host and ngircd's port, each
    // passed through scrambled and joined by "!". Key "abc" and channel "lobby" are the same
    // values lobbyAt writes directly.
    const QByteArray body = "0" + scrambled("abc") + "!" + scrambled("lobby") + "!" + scrambled("127.0.0.1") + "!" +
                            scrambled(QByteArray::number(irc.port()));
    ASSERT_TRUE(http.put("/lobby/bootstrap.txt", body));
    ASSERT_TRUE(http.start()) << http.why().toStdString();

    // This skelmar.ini holds only the bootstrap section, so both copies must learn the lobby from
    // the HTTP reply.
    QFile ini(home.filePath("skelmar.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(http.port()) + "/lobby/bootstrap.txt\n");
    ini.close();
    const QString folder = home.filePath("gta2") + QDir::separator();
    QDir().mkpath(folder);
    makeGta2Exe(folder, 10, 5, 0, 0);
    putSetting("GTA2folder", folder);
    // Country 225 is what makes countryCode() give "E1", which is checked below.
    putSetting("Country", "225");

    RawIrcClient watcher;
    // The watcher joins before either copy, so it sees their joins, the channel chat and alice's
    // QUIT.
    ASSERT_TRUE(watcher.join(irc.port(), "watcher"));

    frmSkelmar& alice = start();
    // The second copy shares the first one's settings and services. Its endProcess does nothing,
    // and Form_Load is called by hand.
    SkelmarCore bobCore(*settings, services());
    frmSkelmar bob(bobCore);
    bob.endProcess = [] {};
    bob.Form_Load(QString());
    alice.txtNick->setText("alice");
    bob.txtNick->setText("bob");
    QTest::mouseClick(alice.cmdConnect, Qt::LeftButton);
    QTest::mouseClick(bob.cmdConnect, Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(alice.chatText().contains("Login complete.") && bob.chatText().contains("Login complete."),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(listed(alice.lstUsers, "bob") && listed(bob.lstUsers, "alice"), 20000);
    EXPECT_TRUE(alice.cmdChat->isEnabled());
    EXPECT_TRUE(alice.cmdHost->isEnabled());

    // The USER line carries the router mark, the country code and the release code.
    watcher.socket.write("WHO #lobby\r\n");
    ASSERT_TRUE(watcher.waitFor(" 315 "));
    // Behind a router this is "Skelmar R" + "E1" + " 2", giving "Skelmar RE1 2". The WHO reply
    // puts the hop count "0 " before it.
    const QByteArray realName = QByteArray(alice.core().behindRouter() ? "Skelmar R" : "Skelmar ") + settings->countryCode().toLatin1() + " 2";
    EXPECT_EQ(settings->countryCode(), "E1");
    EXPECT_TRUE(watcher.received.contains(" alice H :0 " + realName + "\r\n")) << watcher.received.toStdString();

    QTest::keyClicks(alice.txtChatMsg, "hello there");
    QTest::keyClick(alice.txtChatMsg, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(bob.chatText().contains("<alice> hello there\r\n"), 10000);
    EXPECT_TRUE(alice.chatText().contains("<alice> hello there\r\n"));
    EXPECT_TRUE(alice.txtChatMsg->text().isEmpty());

    QTest::keyClicks(alice.txtChatMsg, "/me waves");
    QTest::mouseClick(alice.cmdChat, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bob.chatText().contains("- alice waves\r\n"), 10000);

    QTest::keyClicks(bob.txtChatMsg, "/msg alice psst");
    QTest::keyClick(bob.txtChatMsg, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(alice.chatText().contains("message from <bob> psst\r\n"), 10000);
    EXPECT_TRUE(bob.chatText().contains("-> *alice* psst\r\n"));
    // The watcher sits in the channel, so finding no "psst" in its lines shows the message went
    // only to alice.
    EXPECT_FALSE(watcher.received.contains("psst")); // private, not on the channel

    QTest::mouseClick(alice.cmdDisconnect, Qt::LeftButton);
    // The watcher first sees a line from alice and then her QUIT, whose text must mention Skelmar.
    ASSERT_TRUE(watcher.waitFor(":alice!"));
    ASSERT_TRUE(watcher.waitFor("QUIT :"));
    EXPECT_TRUE(watcher.received.contains("Skelmar")) << watcher.received.toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(bob.chatText().contains("* alice has quit\r\n"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!listed(bob.lstUsers, "alice"), 10000);
    EXPECT_TRUE(alice.chatText().contains("* Disconnected *"));
    EXPECT_TRUE(alice.cmdConnect->isEnabled());
    // Disconnect clears alice's user list, leaving no rows shown.
    EXPECT_EQ(shownCount(alice.lstUsers), 0);
}
