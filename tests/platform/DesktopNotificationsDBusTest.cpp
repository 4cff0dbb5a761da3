// Alerts as desktop notifications over D-Bus, against a private session bus with a notification
// service of the test's own: what a message carries, a run of messages staying one, the click
// that comes back, signals that are not about our message, and a bus without the service or no
// bus at all (nothing shown, one reason, no waiting).
#include "platform/dbus/DesktopNotificationsDBus.h"
#include "support/NotificationServiceStub.h"
#include "support/PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
const NotificationPicture Picture{2, 1, QByteArray("\xff\x00\x00\xff\x00\xff\x00\xff", 8)};

class DesktopNotificationsDBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.start()) << bus.why().toStdString();
        programBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), "program"));
        ASSERT_TRUE(programBus->isConnected());
    }
    void TearDown() override
    {
        notifications.reset();
        service.reset();
        programBus.reset();
        QDBusConnection::disconnectFromBus("program");
    }
    void startService()
    {
        service = std::make_unique<NotificationServiceStub>(bus.address(), "service");
        ASSERT_TRUE(service->start()) << service->why().toStdString();
    }
    DBusDesktopNotifications& program()
    {
        notifications = std::make_unique<DBusDesktopNotifications>(*programBus, "Skelmar", Picture);
        return *notifications;
    }
    bool notifiedTimes(int n)
    {
        return QTest::qWaitFor([&] { return service->notified.size() == n; }, 5000) && service->notified.size() == n;
    }

    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> programBus;
    std::unique_ptr<NotificationServiceStub> service;
    std::unique_ptr<DBusDesktopNotifications> notifications;
};
} // namespace

TEST_F(DesktopNotificationsDBusTest, AMessageCarriesTheProgramItsTextAndAWayBack)
{
    startService();
    DBusDesktopNotifications& n = program();
    n.show("Skelmar", "Skelmar, bob has hosted ( Germany )");
    ASSERT_TRUE(notifiedTimes(1));
    const auto& m = service->notified.first();
    EXPECT_EQ(m.appName, "Skelmar");
    EXPECT_EQ(m.appIcon, "skelmar");
    EXPECT_EQ(m.summary, "Skelmar");
    EXPECT_EQ(m.body, "Skelmar, bob has hosted ( Germany )");
    EXPECT_EQ(m.replacesId, 0u);
    ASSERT_GE(m.actions.size(), 2);
    EXPECT_EQ(m.actions.first(), "default");
    EXPECT_EQ(m.hints.value("desktop-entry").toString(), "skelmar");
    // The picture travels as (iiibiiay): 2 x 1 pixels, 8 bytes a row, with alpha.
    ASSERT_TRUE(m.hints.contains("image-data"));
    const QDBusArgument image = m.hints.value("image-data").value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray pixels;
    image.beginStructure();
    image >> width >> height >> stride >> alpha >> bits >> channels >> pixels;
    image.endStructure();
    EXPECT_EQ(std::tuple(width, height, stride, alpha, bits, channels), std::tuple(2, 1, 8, true, 8, 4));
    EXPECT_EQ(pixels, Picture.rgba);
}

TEST_F(DesktopNotificationsDBusTest, ARunOfAlertsStaysOneMessageAndWithdrawClosesIt)
{
    startService();
    DBusDesktopNotifications& n = program();
    n.show("Skelmar", "first");
    ASSERT_TRUE(QTest::qWaitFor([&] { return n.shownId() != 0; }, 5000));
    const uint id = n.shownId();
    n.show("Skelmar", "second");
    // A third while the second is on its way: only the latest goes out after it.
    n.show("Skelmar", "third");
    n.show("Skelmar", "fourth");
    ASSERT_TRUE(notifiedTimes(3));
    EXPECT_EQ(service->notified[1].replacesId, id);
    EXPECT_EQ(service->notified[2].replacesId, id);
    EXPECT_EQ(service->notified[2].body, "fourth");

    n.withdraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->closed.isEmpty(); }, 5000));
    EXPECT_EQ(service->closed, QList<uint>{id});
    EXPECT_EQ(n.shownId(), 0u);
}

TEST_F(DesktopNotificationsDBusTest, MarkupIsEscapedOnlyForAServiceThatReadsIt)
{
    for (const bool markup : {false, true}) {
        SCOPED_TRACE(markup ? "body-markup" : "plain body");
        startService();
        if (markup)
            service->capabilities << "body-markup";
        DBusDesktopNotifications& n = program();
        n.show("Skelmar", "Skelmar, <b>&amp has hosted ( 35 )");
        ASSERT_TRUE(notifiedTimes(1));
        EXPECT_EQ(service->notified.first().body,
                  markup ? "Skelmar, &lt;b&gt;&amp;amp has hosted ( 35 )" : "Skelmar, <b>&amp has hosted ( 35 )");
        notifications.reset();
        service.reset();
    }
}

TEST_F(DesktopNotificationsDBusTest, OnlyAClickOnOurMessageByTheServiceComesBack)
{
    startService();
    DBusDesktopNotifications& n = program();
    QSignalSpy activated(&n, &DesktopNotifications::activated);
    n.show("Skelmar", "Skelmar, bob has hosted ( Germany )");
    ASSERT_TRUE(QTest::qWaitFor([&] { return n.shownId() != 0; }, 5000));
    const uint id = n.shownId();

    // Another program's message, another action, and a stranger on the bus sending the
    // service's signal for our message: none of them is a click on ours.
    service->invoke(id + 1);
    service->invoke(id, "reply");
    QDBusConnection stranger = QDBusConnection::connectToBus(bus.address(), "stranger");
    QDBusMessage forged = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                     "ActionInvoked");
    forged << id << QStringLiteral("default");
    ASSERT_TRUE(stranger.send(forged));
    // A round trip to the service after them: by its answer, the signals before it have come.
    n.show("Skelmar", "again");
    ASSERT_TRUE(notifiedTimes(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return n.shownId() == id; }, 5000));
    EXPECT_EQ(activated.count(), 0);

    service->invoke(id);
    EXPECT_TRUE(activated.wait(5000));
    EXPECT_EQ(activated.count(), 1);
    QDBusConnection::disconnectFromBus("stranger");
}

TEST_F(DesktopNotificationsDBusTest, NoServiceOrNoBusShowsNothingSaysWhyOnceAndDoesNotWait)
{
    // A bus without the service.
    DBusDesktopNotifications& n = program();
    QSignalSpy unavailable(&n, &DesktopNotifications::unavailable);
    QElapsedTimer clock;
    clock.start();
    n.show("Skelmar", "one");
    EXPECT_LT(clock.elapsed(), 1000) << "show() returns at once";
    ASSERT_TRUE(unavailable.wait(DBusDesktopNotifications::CallTimeoutMs + 2000));
    EXPECT_TRUE(unavailable.first().first().toString().contains("did not answer"));
    n.show("Skelmar", "two");
    n.withdraw();
    EXPECT_FALSE(unavailable.wait(300)) << "the reason is given once";

    // No bus at all.
    DBusDesktopNotifications noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nobus"),
                                   "Skelmar", Picture);
    QSignalSpy noBusReason(&noBus, &DesktopNotifications::unavailable);
    noBus.show("Skelmar", "one");
    ASSERT_EQ(noBusReason.count(), 1);
    EXPECT_TRUE(noBusReason.first().first().toString().contains("no D-Bus session bus"));
    QDBusConnection::disconnectFromBus("nobus");
}
