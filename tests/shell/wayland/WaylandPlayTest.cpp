// Skelmar in a Wayland session: its windows are Wayland surfaces, while GTA2 under Wine is an
// X11 client of the session's Xwayland. Alice plays on the Wayland desktop, Bob on a computer of
// his own (an Xvfb and a Wine prefix), through a real lobby. Alice hosts: her GTA2 gets Alt+C
// on Xwayland, and with the key blocker's box ticked F8 no longer reaches it. Then Bob hosts and
// Alice joins: her GTA2 reads his address.
#include "../ShellFixture.h"
#include "../ViewRows.h"
#include "WaylandSession.h"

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
#include "support/StandinKeys.h"
#include "support/WinePrefix.h"
#include "support/X11Client.h"
#include "support/XvfbDisplay.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using gta2_standin::Log;

namespace {

class WaylandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        session = WaylandSession::current();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->why().isEmpty()) << "no Wayland session: " << session->why().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"))
            << "Qt did not come up on Wayland (is qt6-wayland installed? scripts/deps installs it)";
    }

    // A lobby on 127.0.0.1 that the home's skelmar.ini points at.
    void startLobby()
    {
        ASSERT_TRUE(irc.start()) << irc.why().toStdString();
        ASSERT_TRUE(http.put("/lobby/bootstrap.txt", "0" + scrambled("abc") + "!" + scrambled("lobby") + "!" +
                                                         scrambled("127.0.0.1") + "!" +
                                                         scrambled(QByteArray::number(irc.port()))));
        ASSERT_TRUE(http.start()) << http.why().toStdString();
        QFile ini(home.filePath("skelmar.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(http.port()) + "/lobby/bootstrap.txt\n");
    }

    WaylandSession* session = nullptr;
    localservers::Ngircd irc;
    localservers::HttpServer http;
};

bool pressed(const QList<int>& presses, int vk) { return presses.contains(vk); }

} // namespace

TEST_F(WaylandTest, TheProgramItselfComesUpOnWayland)
{
    startLobby();
    // The real program, started as a desktop would start it: Qt's Wayland client library is
    // loaded once its window is on the compositor.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SKELMAR_HOME"), home.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(SKELMAR_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QString maps = QStringLiteral("/proc/%1/maps").arg(program.processId());
    const bool onWayland = QTest::qWaitFor(
        [&] {
            QFile file(maps);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("libQt6WaylandClient");
        },
        60000);
    EXPECT_TRUE(onWayland) << "the program did not load Qt's Wayland client library";
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    if (!program.waitForFinished(15000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

TEST_F(WaylandTest, HostingAndJoiningWithGta2OnXwayland)
{
    startLobby();
    XvfbDisplay bobsServer;
    ASSERT_TRUE(bobsServer.start()) << "Xvfb could not be started";
    PlayerComputer a(QStringLiteral("a"), session->xwaylandDisplay());
    PlayerComputer b(QStringLiteral("b"), bobsServer.name());
    QString why;
    ASSERT_TRUE(a.start(why)) << why.toStdString();
    ASSERT_TRUE(b.start(why)) << why.toStdString();

    const QString folder = home.filePath("gta2") + QDir::separator();
    ASSERT_TRUE(QDir().mkpath(folder));
    gta2_standin::install(folder);
    putSetting("GTA2folder", folder);
    putSetting("Country", "225");
    // Hosting here is not in a namespace of the test's own: no router search goes out.
    settings->setOpenRouterPorts(false);

    SkelmarCore aliceCore(*settings, a.servicesFrom(services()));
    SkelmarCore bobCore(*settings, b.servicesFrom(services()));
    frmSkelmar alice(aliceCore);
    frmSkelmar bob(bobCore);
    for (frmSkelmar* w : {&alice, &bob}) {
        w->endProcess = [] {};
        w->Form_Load(QString());
        w->core().setBehindRouter(true);
    }
    // Alice's window is a surface on the compositor.
    alice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alice, 20000));
    noTimeStamps();
    alice.txtNick->setText("alice");
    bob.txtNick->setText("bob");
    QTest::mouseClick(alice.cmdConnect, Qt::LeftButton);
    QTest::mouseClick(bob.cmdConnect, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(alice.chatText().contains("Login complete.") && bob.chatText().contains("Login complete."),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(alice.cmdHost->isEnabled(), 10000);

    // Alice hosts: her GTA2 comes up on Xwayland and its network window gets Alt+C.
    QTest::mouseClick(alice.cmdHost, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.windows->find(QStringLiteral("Network GTA2"), false) != 0; }, 120000))
        << alice.chatText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log::keyEvents(a.log->run(0)).contains(QStringLiteral("syskeydown 67")); },
                                30000))
        << a.log->lines().join(u'\n').toStdString();
    EXPECT_TRUE(Log::arguments(a.log->run(0)).contains(QStringLiteral("-n")));
    QTRY_VERIFY_WITH_TIMEOUT(shownRows(bob.lstGames).contains(QStringLiteral("alice (R)")), 20000);

    // The key blocker on Xwayland: F8 reaches GTA2 until the box is ticked, then no more.
    using namespace standin_keys;
    ASSERT_TRUE(focusWindow(*a.windows, *a.log, a.display)) << a.log->lines().join(u'\n').toStdString();
    bool arrived = false;
    EXPECT_TRUE(pressed(pressesReaching(*a.log, {{"F8", {}}}, a.display, &arrived), kVkF8));
    ASSERT_TRUE(arrived);
    ASSERT_TRUE(alice.chkDisable->isEnabled()) << "Xwayland is there: the box is offered";
    QTest::mouseClick(alice.chkDisable, Qt::LeftButton);
    ASSERT_TRUE(alice.chkDisable->isChecked());
    const QList<int> blocked =
        pressesReaching(*a.log, {{"F8", {}}, {"F8", {"Shift_L"}}, {"Tab", {"Alt_L"}}, {"Super_L", {}}}, a.display, &arrived);
    ASSERT_TRUE(arrived);
    for (int vk : {kVkF8, kVkTab, kVkLeftWindows})
        EXPECT_FALSE(pressed(blocked, vk)) << vk << " reached GTA2 through the ticked box";
    // The player learns what Wayland leaves out of reach.
    const QString caveat = QStringLiteral("In a Wayland session Skelmar blocks these keys only while GTA2 has the focus");
    EXPECT_TRUE(alice.chatText().contains(caveat)) << alice.chatText().toStdString();
    EXPECT_TRUE(alice.chkDisable->toolTip().contains(caveat)) << alice.chkDisable->toolTip().toStdString();
    QTest::mouseClick(alice.chkDisable, Qt::LeftButton);
    ASSERT_FALSE(alice.chkDisable->isChecked());
    EXPECT_TRUE(pressed(pressesReaching(*a.log, {{"F8", {}}}, a.display), kVkF8)) << "unticked, F8 is GTA2's again";

    // Alice's game ends: it leaves Bob's list.
    ASSERT_TRUE(a.closeNetworkWindow());
    QTRY_VERIFY_WITH_TIMEOUT(!shownRows(bob.lstGames).contains(QStringLiteral("alice (R)")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(alice.cmdHost->isEnabled(), 10000);

    // Bob hosts on his computer; Alice joins from the Wayland desktop.
    QTRY_VERIFY_WITH_TIMEOUT(bob.cmdHost->isEnabled(), 10000);
    QTest::mouseClick(bob.cmdHost, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shownRows(alice.lstGames).contains(QStringLiteral("bob (R)")), 120000);
    alice.lstGames->setCurrentIndex(alice.lstGames->model()->index(0, alice.lstGames->modelColumn()));
    const QRect row = alice.lstGames->visualRect(alice.lstGames->currentIndex());
    QTest::mouseDClick(alice.lstGames->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY_WITH_TIMEOUT(bob.chatText().contains("alice (R) is trying to join your game"), 20000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.log->starts() >= 2 && Log::windowShown(a.log->run(1)); }, 120000))
        << alice.chatText().toStdString() << a.log->lines().join(u'\n').toStdString();
    const QStringList joinRun = a.log->run(1);
    EXPECT_EQ(Log::valueBytes(joinRun, QStringLiteral("TCPIPAddrStringd")).value_or(QByteArray()),
              utf16WithNul(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(Log::valueBytes(joinRun, QStringLiteral("UseConnectiond")).value_or(QByteArray()),
              directPlayAddress(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(Log::arguments(joinRun).contains(QStringLiteral("-n")));
    // The joining side finds its own network window on Xwayland.
    EXPECT_NE(a.windows->find(QStringLiteral("Network GTA2"), false), 0u);

    alice.cmdDisconnect_Click();
    bob.cmdDisconnect_Click();
}
