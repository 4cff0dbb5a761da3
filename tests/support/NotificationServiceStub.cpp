/*
 * Stands in for the desktop notification service on a test's private bus. start() exports this
 * object's slots and signals and then takes the service name. D-Bus calls land in the slots, which
 * record them, and invoke() or CloseNotification() emit the signals a client waits for.
 */
#include "NotificationServiceStub.h"

#include <QDBusConnectionInterface>

NotificationServiceStub::NotificationServiceStub(const QString& address, const QString& connectionName)
    : bus_(QDBusConnection::connectToBus(address, connectionName)), connectionName_(connectionName)
{
}

NotificationServiceStub::~NotificationServiceStub()
{
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(connectionName_);
}

bool NotificationServiceStub::start()
{
    if (!bus_.isConnected()) {
        why_ = QStringLiteral("no connection to the test's bus: %1").arg(bus_.lastError().message());
        return false;
    }
    // The object is exported before the name is owned, so a call that arrives as soon as the name
    // appears finds it.
    if (!bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        why_ = QStringLiteral("could not register the service's object");
        return false;
    }
    if (!bus_.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        why_ = QStringLiteral("could not take the service's name: %1").arg(bus_.lastError().message());
        return false;
    }
    return true;
}

QStringList NotificationServiceStub::GetCapabilities() { return capabilities; }

uint NotificationServiceStub::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                     const QString& summary, const QString& body, const QStringList& actions,
                                     const QVariantMap& hints, int expireTimeout)
{
    // A nonzero replacesId is answered with itself; otherwise ids count up from 1, so 0 is never
    // handed out as a new id.
    const uint id = replacesId != 0 ? replacesId : ++lastId_;
    notified.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    return id;
}

void NotificationServiceStub::CloseNotification(uint id)
{
    closed.append(id);
    // Reason 3 in the notification specification means closed by a CloseNotification call.
    emit NotificationClosed(id, 3);
}

QString NotificationServiceStub::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stub");
}

void NotificationServiceStub::invoke(uint id, const QString& actionKey) { emit ActionInvoked(id, actionKey); }
