#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

// The desktop's notification service: a short message at the edge of the screen that the user
// can click. It reaches a user whose desktop has no notification area for the program's icon.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows a message (plain text) in place of the one shown before, so a run of alerts stays
    // one message. Returns at once; where the desktop has no notification service nothing is
    // shown and unavailable() says why, once.
    virtual void show(const QString& summary, const QString& body) = 0;
    // Takes the message down, if one is up.
    virtual void withdraw() = 0;

signals:
    // The user clicked the message (its default action).
    void activated();
    // The first message that could not be shown, with the reason (one sentence).
    void unavailable(const QString& reason);
};

// The program's picture for the messages: width x height pixels, RGBA, 8 bits each, row by row.
struct NotificationPicture {
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

// The backend of the desktop the program runs on, speaking for the program named appName
// (also its icon's name in the desktop's icon theme); nullptr where the desktop has none.
std::unique_ptr<DesktopNotifications> createSystemDesktopNotifications(const QString& appName,
                                                                       const NotificationPicture& picture);
