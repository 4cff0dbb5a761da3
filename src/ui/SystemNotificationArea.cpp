/*
 * Wraps one Qt tray icon. show picks the normal or alternate picture and sets the tooltip, escaped
 * where Qt would read it as rich text. A double-click on the icon is passed on as doubleClicked.
 */
#include "SystemNotificationArea.h"

#include <QSystemTrayIcon>
#include <QTextDocument>

QString plainTextToolTip(const QString& text)
{
#ifdef Q_OS_WIN
    // The system's own tooltip is plain text already.
    return text;
#else
    if (!Qt::mightBeRichText(text))
        return text;
    // Example: the nick <b>x</b> shows as literal text inside a paragraph. white-space:pre keeps
    // runs of blanks and line breaks as written.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
#endif
}

SystemNotificationArea::SystemNotificationArea(const QIcon& normal, const QIcon& alternate, QObject* parent)
    : NotificationArea(parent), icon_(new QSystemTrayIcon(this)), normal_(normal), alternate_(alternate)
{
    icon_->setObjectName(QStringLiteral("trayIcon"));
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Single clicks and context-menu requests are ignored; only a double-click is passed on.
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
    });
}

SystemNotificationArea::~SystemNotificationArea() = default;

bool SystemNotificationArea::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void SystemNotificationArea::show(TrayPicture picture, const QString& toolTip)
{
    icon_->setIcon(picture == TrayPicture::Alternate ? alternate_ : normal_);
    icon_->setToolTip(plainTextToolTip(toolTip));
    icon_->show();
}

void SystemNotificationArea::hide() { icon_->hide(); }
