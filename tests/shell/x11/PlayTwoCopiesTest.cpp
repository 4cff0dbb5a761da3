// Two copies play through a real lobby with GTA2 as it runs off Windows: the tests' 32-bit
// gta2.exe under Wine. Copy A hosts: its game starts and gets Alt+C, copy B lists the game;
// B double-clicks it: WHO and the join notice go out, A hears that B is coming, and B's game
// starts on A's address, byte for byte. When A's network window closes, the game leaves B's
// list. Each copy has an X server and a Wine prefix of its own, as two computers would: the
// network window of one must not be taken for the other's.
#include "../ShellFixture.h"
#include "../ViewRows.h"

#include "desktop/KeyBlocker.h"
#include "gta2/DirectPlayAddress.h"
#include "gta2/Gta2Launcher.h"
#include "platform/linux/ForeignWindowsX11.h"
#include "platform/linux/KeyGrabX11.h"
#include "play/HostingController.h"
#include "play/HostingController.h"
#include "support/BootstrapScramble.h"
#include "support/Gta2Standin.h"
#include "support/LocalServers.h"
#include "support/PlayerComputer.h"
#include "support/WinePrefix.h"
#include "support/X11Client.h"
#include "support/XvfbDisplay.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using gta2_standin::Log;

namespace {
} // namespace

TEST_F(ShellTest, TwoCopiesHostAndJoinAGameUnderWine)
{
    localservers::Ngircd irc;
    ASSERT_TRUE(irc.start()) << irc.why().toStdString();
    localservers::HttpServer http;
    ASSERT_TRUE(http.put("/lobby/bootstrap.txt", "0" + scrambled("abc") + "!" + scrambled("lobby") + "!" +
                                                     scrambled("127.0.0.1") + "!" +
                                                     scrambled(QByteArray::number(irc.port()))));
    ASSERT_TRUE(http.start()) << http.why().toStdString();
    QFile ini(home.filePath("skelmar.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(http.port()) + "/lobby/bootstrap.txt\n");
    ini.close();

    PlayerComputer a(QStringLiteral("a")), b(QStringLiteral("b"));
    QString why;
    ASSERT_TRUE(a.start(why)) << why.toStdString();
    ASSERT_TRUE(b.start(why)) << why.toStdString();

    const QString folder = home.filePath("gta2") + QDir::separator();
    ASSERT_TRUE(QDir().mkpath(folder));
    gta2_standin::install(folder);
    putSetting("GTA2folder", folder);
    putSetting("Country", "225");
    // Both copies share this machine's network: the router search would leave it.
    putSetting("OpenRouterPorts", "0");

    SkelmarCore aliceCore(*settings, a.servicesFrom(services()));
    SkelmarCore bobCore(*settings, b.servicesFrom(services()));
    frmSkelmar alice(aliceCore);
    frmSkelmar bob(bobCore);
    for (frmSkelmar* w : {&alice, &bob}) {
        w->endProcess = [] {};
        w->Form_Load(QString());
        w->core().setBehindRouter(true);
    }
    noTimeStamps();
    alice.txtNick->setText("alice");
    bob.txtNick->setText("bob");
    QTest::mouseClick(alice.cmdConnect, Qt::LeftButton);
    QTest::mouseClick(bob.cmdConnect, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(alice.chatText().contains("Login complete.") && bob.chatText().contains("Login complete."),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(alice.cmdHost->isEnabled(), 10000);

    // A hosts: GTA2 starts on no address, its network window gets Alt+C.
    QTest::mouseClick(alice.cmdHost, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.windows->find(QStringLiteral("Network GTA2"), false) != 0, 120000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log::keyEvents(a.log->run(0)).contains(QStringLiteral("syskeydown 67")); },
                                30000))
        << a.log->lines().join(u'\n').toStdString();
    const QStringList hostRun = a.log->run(0);
    EXPECT_TRUE(Log::arguments(hostRun).contains(QStringLiteral("-n"))) << hostRun.join(u'\n').toStdString();
    EXPECT_FALSE(Log::valueBytes(hostRun, QStringLiteral("TCPIPAddrStringd")).has_value());
    EXPECT_FALSE(alice.cmdHost->isEnabled());

    // B lists the game with A's release and country.
    QTRY_VERIFY_WITH_TIMEOUT(shownRows(bob.lstGames).contains(QStringLiteral("alice (R)")), 20000);
    EXPECT_EQ(shownRows(bob.lstVersion).value(0), QStringLiteral("10.5"));
    EXPECT_EQ(shownRows(bob.lstCountry).value(0), QStringLiteral("United States"));

    // B double-clicks it.
    bob.lstGames->setCurrentIndex(bob.lstGames->model()->index(0, bob.lstGames->modelColumn()));
    const QRect row = bob.lstGames->visualRect(bob.lstGames->currentIndex());
    QTest::mouseDClick(bob.lstGames->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY_WITH_TIMEOUT(alice.chatText().contains("bob (R) is trying to join your game"), 20000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.windows->find(QStringLiteral("Network GTA2"), false) != 0; }, 120000))
        << bob.chatText().toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(!b.log->run(0).isEmpty(), 30000);
    const QStringList joinRun = b.log->run(0);
    // The server saw A at 127.0.0.1: that is where B's GTA2 is sent.
    EXPECT_EQ(Log::valueBytes(joinRun, QStringLiteral("TCPIPAddrStringd")).value_or(QByteArray()),
              utf16WithNul(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(Log::valueBytes(joinRun, QStringLiteral("UseConnectiond")).value_or(QByteArray()),
              directPlayAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(Log::valueBytes(joinRun, QStringLiteral("UseConnectiond")).value_or(QByteArray()).size(), 82 + 2 * 9);
    EXPECT_TRUE(Log::arguments(joinRun).contains(QStringLiteral("-n")));
    EXPECT_TRUE(bob.lstGames->isEnabled());

    // A's network window closes: the close notice takes the game off B's list.
    ASSERT_TRUE(a.closeNetworkWindow());
    QTRY_VERIFY_WITH_TIMEOUT(!shownRows(bob.lstGames).contains(QStringLiteral("alice (R)")), 30000);
    EXPECT_TRUE(alice.cmdHost->isEnabled());
    EXPECT_FALSE(alice.core().hosting().isHosting());

    alice.cmdDisconnect_Click();
    bob.cmdDisconnect_Click();
}
