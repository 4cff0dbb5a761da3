#pragma once
#include "platform/DesktopNotifications.h"

#include <QDBusConnection>
#include <optional>

class QDBusPendingCallWatcher;

// Messages through the freedesktop notification service (org.freedesktop.Notifications) on a
// D-Bus connection, normally the session bus. Every call is asynchronous with a time limit, so
// a bus without the service, or a service that hangs, costs the program nothing but the
// message. Only the service's own signals about the message shown last are heeded.
class DBusDesktopNotifications : public DesktopNotifications {
    Q_OBJECT
public:
    // How long a call may wait for the service's answer.
    static constexpr int CallTimeoutMs = 5000;

    DBusDesktopNotifications(const QDBusConnection& bus, const QString& appName, const NotificationPicture& picture,
                             QObject* parent = nullptr);
    ~DBusDesktopNotifications() override;

    void show(const QString& summary, const QString& body) override;
    void withdraw() override;

    // The service's number for the message up now (0: none).
    uint shownId() const { return shownId_; }

private Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Message {
        QString summary, body;
    };
    void send(const Message& message);
    void capabilitiesAnswered(QDBusPendingCallWatcher* call);
    void notifyAnswered(QDBusPendingCallWatcher* call);
    void close(uint id);
    void reportOnce(const QString& reason);

    QDBusConnection bus_;
    QString appName_;
    NotificationPicture picture_;
    uint shownId_ = 0;
    std::optional<bool> markup_;     // the service reads markup in the body; unknown until asked
    bool waiting_ = false;           // a Notify call is on its way
    std::optional<Message> next_;    // shown once the call on its way has its answer
    bool withdrawWanted_ = false;    // withdraw() came while a call was on its way
    bool reported_ = false;
};
