#pragma once
#include "desktop/NotificationArea.h"

#include <QIcon>

class QSystemTrayIcon;

// The desktop's notification area through Qt's tray icon: the program's own picture and the
// alternate one it blinks with, and a tooltip that always shows as written.
class SystemNotificationArea : public NotificationArea {
    Q_OBJECT
public:
    SystemNotificationArea(const QIcon& normal, const QIcon& alternate, QObject* parent = nullptr);
    ~SystemNotificationArea() override;

    bool available() const override;
    void show(TrayPicture picture, const QString& toolTip) override;
    void hide() override;

    QSystemTrayIcon* platformIcon() const { return icon_; }

private:
    QSystemTrayIcon* icon_;
    QIcon normal_;
    QIcon alternate_;
};

// The tooltip as handed to the platform. Tooltips are read as rich text when they look like
// it, and the text holds nicks from the lobby: such a text is escaped so it shows as written.
QString plainTextToolTip(const QString& text);
