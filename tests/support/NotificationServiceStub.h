#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop notification service of the test's own on a bus the test names: it owns
// org.freedesktop.Notifications, keeps every call it gets and sends the signals the test asks
// for, as a real service would when the user clicks a message.
class NotificationServiceStub : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;
    };

    // connectionName names the test's own connection to the bus at address.
    NotificationServiceStub(const QString& address, const QString& connectionName);
    ~NotificationServiceStub() override;
    // Connects and takes the service's name; false (with why()) when that fails.
    bool start();
    QString why() const { return why_; }

    // What the service says it can do.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

    QList<Notification> notified;
    QList<uint> closed;

    // The user clicked message `id` (the default action, unless another key is given).
    void invoke(uint id, const QString& actionKey = QStringLiteral("default"));

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    QString connectionName_;
    QString why_;
    uint lastId_ = 0;
};
