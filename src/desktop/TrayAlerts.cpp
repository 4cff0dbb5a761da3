/*
 * Turns lobby events into attention signals for a minimized window. announcementAlert and
 * joinAlert snapshot the settings into AlertSettings, let AlertRules decide, and hand each Alert
 * to trayAlert, which plays the voice, starts the blink and sets the tooltip. windowMinimized,
 * windowRestored and iconDoubleClicked keep minimized_ and inTray_, which decide whether alerts
 * fire and whether they blink the icon or ask the taskbar for attention. Two timers share the
 * icon: timerSystray re-adds it or notices the lost tray, and timerFlashIcon swaps its picture.
 */
#include "TrayAlerts.h"

#include "AlertSoundPath.h"
#include "WaveOutput.h"
#include "WavePlayer.h"
#include "modPlayWave.h"
#include "platform/DesktopNotifications.h"
#include "settings/Settings.h"

#include <QTimer>

TrayAlerts::TrayAlerts(Settings& settings, NotificationArea& area, std::unique_ptr<WaveOutput> sound, QObject* parent)
    : QObject(parent), settings_(settings), icon_(area, this),
      player_(std::make_unique<WavePlayer>(std::move(sound))),
      timerSystray_(new QTimer(this)), timerFlashIcon_(new QTimer(this))
{
    // Captures the area by reference, which is why it must outlive the alerts; tests may replace
    // this function.
    trayHostAvailable = [&area] { return area.available(); };
    timerSystray_->setObjectName(QStringLiteral("timerSystray"));
    timerSystray_->setInterval(30000);
    timerFlashIcon_->setObjectName(QStringLiteral("timerFlashIcon"));
    // With BlinkMs at 50, each 500 ms period shows the alternate picture for 50 ms.
    timerFlashIcon_->setInterval(500);
    connect(timerSystray_, &QTimer::timeout, this, &TrayAlerts::timerSystray_Timer);
    connect(timerFlashIcon_, &QTimer::timeout, this, &TrayAlerts::timerFlashIcon_Timer);
    connect(&icon_, &TrayIcon::doubleClicked, this, &TrayAlerts::iconDoubleClicked);
}

// The player goes first: a voice still playing must not report to a half-destroyed object.
TrayAlerts::~TrayAlerts() { player_.reset(); }

void TrayAlerts::setGta2FolderSource(std::function<QString()> folder) { gta2Folder_ = std::move(folder); }

void TrayAlerts::setDesktopNotifications(DesktopNotifications* notifications)
{
    // Cuts the old service's connections to this object, so a replaced service can no longer
    // restore the window.
    if (notifications_)
        notifications_->disconnect(this);
    notifications_ = notifications;
    if (!notifications_)
        return;
    // The message's default action is the way back, as the icon's double click is.
    connect(notifications_, &DesktopNotifications::activated, this, &TrayAlerts::iconDoubleClicked);
    connect(notifications_, &DesktopNotifications::unavailable, this, [this](const QString& reason) {
        emit notificationsUnavailable(
            QStringLiteral("Alerts cannot be shown as desktop notifications: %1. They still blink the icon or the "
                           "taskbar entry and play their sounds. Turn off \"Also show alerts as desktop "
                           "notifications\" in Tools > Settings if your desktop has no notification service.")
                .arg(reason));
    });
}

void TrayAlerts::setToolTip(const QString& text) { icon_.record().setTip(text); }

bool TrayAlerts::windowMinimized()
{
    minimized_ = true;
    // Already in the tray: the window is hidden already, so it returns false and adds no second
    // icon.
    if (inTray_)
        return false;
    // With nowhere to put the icon, a hidden window could never be reached again.
    if (!trayHostAvailable || !trayHostAvailable())
        return false;
    icon_.add();
    if (!timerSystray_->isActive())
        timerSystray_->start();
    inTray_ = true;
    return true;
}

void TrayAlerts::windowRestored()
{
    minimized_ = false;
    // The user is back: a message about what happened meanwhile has done its work.
    if (notifications_)
        notifications_->withdraw();
    // Only a window coming back from the taskbar stops the blink here; the icon's own way back
    // stops it in iconDoubleClicked.
    if (!inTray_)
        timerFlashIcon_->stop();
}

void TrayAlerts::iconDoubleClicked()
{
    timerFlashIcon_->stop();
    if (notifications_)
        notifications_->withdraw();
    emit restoreRequested();
    // Both flags reset, so the next minimize puts the icon up again and alerts stop firing.
    minimized_ = false;
    inTray_ = false;
    timerSystray_->stop();
    icon_.remove();
}

void TrayAlerts::removeIcon() { icon_.remove(); }

void TrayAlerts::timerSystray_Timer()
{
    // The notification area can go away under a hidden window (its host ended).
    if (inTray_ && !(trayHostAvailable && trayHostAvailable())) {
        timerSystray_->stop();
        icon_.remove();
        inTray_ = false;
        emit trayLost();
        return;
    }
    // Re-adding on each tick puts back an icon that the tray host dropped.
    icon_.add();
}

void TrayAlerts::timerFlashIcon_Timer()
{
    icon_.showAlternatePicture();
    // The way back to the normal picture is a timer of its own, not a wait: the program goes
    // on handling the lobby meanwhile.
    QTimer::singleShot(BlinkMs, this, [this] { icon_.showNormalPicture(); });
}

void TrayAlerts::trayAlert(bool soundWanted, const QString& relativePath, const QString& text)
{
    // AlertRules also checks for a minimized window, so this second gate covers direct callers of
    // trayAlert.
    if (!minimized_)
        return;
    if (soundWanted)
        playWave(*player_, alertSoundPath(gta2Folder_ ? gta2Folder_() : QString(), relativePath));
    // Starting only when idle keeps repeated alerts from resetting the blink's phase.
    if (!timerFlashIcon_->isActive())
        timerFlashIcon_->start();
    icon_.record().setTip(text);
    if (notificationsWanted())
        notifications_->show(NotificationSummary, icon_.record().tip());
    // In the tray the blinking icon is the signal; on the taskbar the window entry is asked for
    // attention instead.
    if (!inTray_)
        emit attentionWanted();
}

bool TrayAlerts::notificationsWanted() const
{
    // The settings decide with the knowledge of whether a notification area exists.
    return notifications_ && settings_.desktopNotifications(trayHostAvailable && trayHostAvailable());
}

AlertSettings TrayAlerts::alertSettings() const
{
    using Check = Settings::Check;
    // Read anew for every event, so settings changed meanwhile apply to the next alert.
    AlertSettings a;
    a.flash1 = settings_.check(Check::Flash1);
    a.flash2 = settings_.check(Check::Flash2);
    a.flash3 = settings_.check(Check::Flash3);
    a.sound1 = settings_.check(Check::Sound1);
    a.sound2 = settings_.check(Check::Sound2);
    a.sound3 = settings_.check(Check::Sound3);
    a.location1Index = settings_.location1Index();
    a.location2Index = settings_.location2Index();
    a.location1Text = settings_.location1Name();
    a.location2Text = settings_.location2Name();
    a.pingThresholdText = settings_.pingText();
    return a;
}

void TrayAlerts::announcementAlert(const QString& hostNick, std::optional<int> countryIndex, std::optional<int> pingMs)
{
    // Alerts fire in the rules' order; each sets the tooltip, so the last one's text stays.
    for (const Alert& alert : announcementAlerts(alertSettings(), minimized_, hostNick, countryIndex, pingMs))
        trayAlert(alert.soundWanted, alert.soundFile, alert.tooltip);
}

void TrayAlerts::joinAlert(const QString& nick, const QString& ownNick, std::optional<int> pingMs)
{
    // The global qualifier calls the free rule function in AlertRules, not this member of the same
    // name.
    if (const std::optional<Alert> alert = ::joinAlert(alertSettings(), minimized_, nick, ownNick, pingMs))
        trayAlert(alert->soundWanted, alert->soundFile, alert->tooltip);
}
