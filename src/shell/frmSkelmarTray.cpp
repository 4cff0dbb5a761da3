// The notification area and the attention signals, as the window meets them.
#include "frmSkelmar.h"

#include "desktop/TrayAlerts.h"
#include "lobby/LobbySession.h"
#include "ui/SystemNotificationArea.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

void frmSkelmar::wireDesktop()
{
    // The window's own icon, and the alternate picture to blink with.
    const QPixmap alternate = picTrayIconAlternate->pixmap();
    trayArea_ = new SystemNotificationArea(windowIcon(), alternate.isNull() ? windowIcon() : QIcon(alternate), this);
    trayAlerts_ = new TrayAlerts(settings_, *trayArea_, nullptr, this);
    trayAlerts_->setGta2FolderSource([this] { return gta2.gta2Folder; });
    timerSystray = trayAlerts_->timerSystray();
    timerFlashIcon = trayAlerts_->timerFlashIcon();
    connect(trayAlerts_, &TrayAlerts::restoreRequested, this, &frmSkelmar::Picture1_DblClick);
    connect(trayAlerts_, &TrayAlerts::trayLost, this, &QWidget::showMinimized);
    connect(trayAlerts_, &TrayAlerts::attentionWanted, this, [this] { QApplication::alert(this); });
    trayAlerts_->setDesktopNotifications(services_.notifications);
    connect(trayAlerts_, &TrayAlerts::notificationsUnavailable, this, &frmSkelmar::displaychat);
    setLayoutLimits();
}

void frmSkelmar::Picture1_DblClick()
{
    showMaximized();
    raise();
    activateWindow();
}

void frmSkelmar::alertForAnnouncement(const QString& hostNick, std::optional<int> countryIndex, const QString& pingText)
{
    trayAlerts_->announcementAlert(hostNick, countryIndex, pingText);
}

void frmSkelmar::alertForJoin(const QString& nick, const QString& pingText)
{
    trayAlerts_->joinAlert(nick, session_->ownNick(), pingText);
}
