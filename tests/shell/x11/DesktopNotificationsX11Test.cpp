// Alerts on a desktop without a notification area (a bare X server has none): the minimized
// window stays on the taskbar, and a game from the watched country is announced to the user as
// a desktop message through a private session bus and a notification service of the test's
// own; clicking the message brings the window back. Without the service the alert still
// blinks, the chat view says why no message came, and nothing waits for an answer.
#include "../LobbyFixture.h"
#include "../ViewRows.h"
#include "desktop/TrayAlerts.h"
#include "lobby/UserListModel.h"
#include "platform/dbus/DesktopNotificationsDBus.h"
#include "settings/CountryTable.h"
#include "support/NotificationServiceStub.h"
#include "support/PrivateSessionBus.h"
#include "support/RawIrcClient.h"

#include <QSystemTrayIcon>
#include <QTimer>

namespace {
class DesktopNotificationsX11Test : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen")) << "needs an X server";
        ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "a bare X server has no notification area";
        ASSERT_TRUE(bus.start()) << bus.why().toStdString();
        ASSERT_TRUE(irc.start()) << irc.why().toStdString();
        ASSERT_TRUE(http.put("/bootstrap.txt", "0"));
        ASSERT_TRUE(http.start()) << http.why().toStdString();
        bootstrapAt(http.port());
        lobbyAt(irc.port());
        // The user watches Gabon (country code 4C); the ping alert is off, so one announcement
        // raises one alert. The desktop-message setting was never chosen.
        putSetting("Location1", QString::number(countryNames().indexOf("Gabon")));
        putSetting("Flash1", "1");
        putSetting("Flash3", "0");
        desktop = std::make_unique<DBusDesktopNotifications>(QDBusConnection::connectToBus(bus.address(), "skelmar"),
                                                             "Skelmar", NotificationPicture{});
        notifications = desktop.get();
    }
    void TearDown() override
    {
        LobbyTest::TearDown();
        desktop.reset();
        QDBusConnection::disconnectFromBus("skelmar");
    }

    // A connected window, minimized, with bob's game from Gabon announced.
    frmSkelmar& minimizedWhileBobHosts()
    {
        frmSkelmar& w = startReady("Tester");
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return w.chatText().contains("Login complete."); }, 20000));
        w.setWindowState(Qt::WindowMinimized);
        EXPECT_TRUE(waitUntil([&] { return w.core().alerts().isMinimized(); }));
        EXPECT_FALSE(w.core().alerts().inTray()) << "without a notification area the window stays on the taskbar";
        EXPECT_TRUE(bob.join(irc.port(), "bob"));
        bob.say("NOTICE #lobby :24C");
        EXPECT_TRUE(waitUntil([&] { return shownRows(w.lstGames) == QStringList{"bob"}; }, 20000));
        return w;
    }

    PrivateSessionBus bus;
    localservers::Ngircd irc;
    localservers::HttpServer http;
    RawIrcClient bob;
    std::unique_ptr<DBusDesktopNotifications> desktop;
};
} // namespace

TEST_F(DesktopNotificationsX11Test, TheAlertArrivesAsOneMessageAndItsClickBringsTheWindowBack)
{
    NotificationServiceStub service(bus.address(), "service");
    ASSERT_TRUE(service.start()) << service.why().toStdString();
    frmSkelmar& w = minimizedWhileBobHosts();
    ASSERT_TRUE(waitUntil([&] { return !service.notified.isEmpty(); })) << w.chatText().toStdString();
    EXPECT_TRUE(w.core().timer("timerFlashIcon")->isActive());
    // One more round trip through the lobby: no second message follows.
    RawIrcClient carol;
    ASSERT_TRUE(carol.join(irc.port(), "carol"));
    ASSERT_TRUE(waitUntil([&] { return w.core().users().rowCount() >= 3; }));
    ASSERT_EQ(service.notified.size(), 1);
    const auto& message = service.notified.first();
    EXPECT_EQ(message.summary, "Skelmar");
    EXPECT_EQ(message.body, "Skelmar, bob has hosted ( Gabon )");
    EXPECT_EQ(message.body, w.core().alerts().icon().record().tip());
    EXPECT_TRUE(w.isMinimized());

    service.invoke(message.id);
    EXPECT_TRUE(waitUntil([&] { return !w.isMinimized() && w.isVisible(); }));
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w.core().timer("timerFlashIcon")->isActive());
    EXPECT_TRUE(waitUntil([&] { return service.closed.contains(message.id); })) << "the message goes with the alert";
    EXPECT_FALSE(w.chatText().contains("cannot be shown as desktop notifications"));
}

TEST_F(DesktopNotificationsX11Test, WithoutANotificationServiceTheAlertStillBlinksAndTheChatSaysWhy)
{
    frmSkelmar& w = minimizedWhileBobHosts();
    EXPECT_TRUE(w.core().timer("timerFlashIcon")->isActive());
    EXPECT_TRUE(waitUntil([&] { return w.chatText().contains("Alerts cannot be shown as desktop notifications"); },
                          DBusDesktopNotifications::CallTimeoutMs + 5000))
        << w.chatText().toStdString();
    // The window keeps working meanwhile: the lobby's next game is listed.
    RawIrcClient carol;
    ASSERT_TRUE(carol.join(irc.port(), "carol"));
    carol.say("NOTICE #lobby :24C");
    EXPECT_TRUE(waitUntil([&] { return shownCount(w.lstGames) == 2; }, 20000));
    EXPECT_EQ(w.chatText().count("Alerts cannot be shown as desktop notifications"), 1);
}
