#include "DesktopNotificationsDBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <utility>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the message's body invokes.
const QString DefaultAction = QStringLiteral("default");

// The "image-data" hint: width, height, row stride, alpha, bits per sample, channels, pixels.
struct ImageData {
    int width = 0, height = 0, rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8, channels = 4;
    QByteArray pixels;
};

QDBusArgument& operator<<(QDBusArgument& a, const ImageData& i)
{
    a.beginStructure();
    a << i.width << i.height << i.rowStride << i.hasAlpha << i.bitsPerSample << i.channels << i.pixels;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, ImageData& i)
{
    a.beginStructure();
    a >> i.width >> i.height >> i.rowStride >> i.hasAlpha >> i.bitsPerSample >> i.channels >> i.pixels;
    a.endStructure();
    return a;
}

QDBusMessage call(const QString& method) { return QDBusMessage::createMethodCall(Service, Path, Interface, method); }

// A service that reads markup in the body would take "<" or "&" in a nick as markup.
QString escapedForMarkup(const QString& text) { return text.toHtmlEscaped(); }
} // namespace

Q_DECLARE_METATYPE(ImageData)

DBusDesktopNotifications::DBusDesktopNotifications(const QDBusConnection& bus, const QString& appName,
                                                   const NotificationPicture& picture, QObject* parent)
    : DesktopNotifications(parent), bus_(bus), appName_(appName), picture_(picture)
{
    qDBusRegisterMetaType<ImageData>();
    // Naming the service makes the bus deliver only signals sent by whoever owns its name.
    bus_.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    bus_.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

DBusDesktopNotifications::~DBusDesktopNotifications()
{
    // A message left up would offer to bring back a window that is gone.
    if (shownId_ != 0)
        close(shownId_);
}

void DBusDesktopNotifications::show(const QString& summary, const QString& body)
{
    withdrawWanted_ = false;
    if (waiting_) {
        // Only the latest message counts: it goes out once the service has answered.
        next_ = Message{summary, body};
        return;
    }
    send(Message{summary, body});
}

void DBusDesktopNotifications::send(const Message& message)
{
    if (!bus_.isConnected()) {
        reportOnce(QStringLiteral("there is no D-Bus session bus (%1)").arg(bus_.lastError().message()));
        return;
    }
    waiting_ = true;
    if (!markup_) {
        // What the service does with markup decides how the body is written.
        next_ = message;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("GetCapabilities")), CallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &DBusDesktopNotifications::capabilitiesAnswered);
        return;
    }
    ImageData image;
    image.width = picture_.width;
    image.height = picture_.height;
    image.rowStride = picture_.width * 4;
    image.pixels = picture_.rgba;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), appName_.toLower());
    if (image.width > 0 && image.height > 0 && image.pixels.size() == image.rowStride * image.height)
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(image));

    QDBusMessage notify = call(QStringLiteral("Notify"));
    notify << appName_ << shownId_ << appName_.toLower() << message.summary
           << (*markup_ ? escapedForMarkup(message.body) : message.body)
           << QStringList{DefaultAction, QStringLiteral("Show %1").arg(appName_)} << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DBusDesktopNotifications::notifyAnswered);
}

void DBusDesktopNotifications::capabilitiesAnswered(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    waiting_ = false;
    const QDBusPendingReply<QStringList> reply = *call;
    std::optional<Message> message = std::exchange(next_, std::nullopt);
    if (reply.isError()) {
        reportOnce(QStringLiteral("the desktop's notification service did not answer (%1)").arg(reply.error().message()));
        return;
    }
    markup_ = reply.value().contains(QStringLiteral("body-markup"));
    if (message && !withdrawWanted_)
        send(*message);
}

void DBusDesktopNotifications::notifyAnswered(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    waiting_ = false;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        next_.reset();
        reportOnce(QStringLiteral("the desktop's notification service did not answer (%1)").arg(reply.error().message()));
        return;
    }
    shownId_ = reply.value();
    if (withdrawWanted_) {
        withdraw();
        return;
    }
    if (std::optional<Message> message = std::exchange(next_, std::nullopt))
        send(*message);
}

void DBusDesktopNotifications::withdraw()
{
    next_.reset();
    if (waiting_) {
        withdrawWanted_ = true;
        return;
    }
    withdrawWanted_ = false;
    if (shownId_ != 0)
        close(std::exchange(shownId_, 0));
}

void DBusDesktopNotifications::close(uint id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    bus_.send(message);
}

void DBusDesktopNotifications::actionInvoked(uint id, const QString& actionKey)
{
    // Other programs' messages report their actions on the same signal.
    if (id == 0 || id != shownId_ || actionKey != DefaultAction)
        return;
    emit activated();
}

void DBusDesktopNotifications::notificationClosed(uint id, uint)
{
    if (id != 0 && id == shownId_)
        shownId_ = 0;
}

void DBusDesktopNotifications::reportOnce(const QString& reason)
{
    if (reported_)
        return;
    reported_ = true;
    emit unavailable(reason);
}

std::unique_ptr<DesktopNotifications> createSystemDesktopNotifications(const QString& appName,
                                                                       const NotificationPicture& picture)
{
    return std::make_unique<DBusDesktopNotifications>(QDBusConnection::sessionBus(), appName, picture);
}
