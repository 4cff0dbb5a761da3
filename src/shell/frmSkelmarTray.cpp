// The notification-area icon and the attention signals it gives while the window is minimized.
#include "frmSkelmar.h"

#include "desktop/AlertRules.h"
#include "desktop/AlertSoundPath.h"
#include "desktop/TrayIcon.h"
#include "desktop/TrayIconRecord.h"
#include "desktop/modPlayWave.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {
// How long the alternate picture stays up in each blink.
constexpr int BlinkMs = 50;
} // namespace

void frmSkelmar::wireDesktop()
{
    trayHostAvailable = [] { return TrayIcon::desktopHasTray(); };
    tray_ = new TrayIcon(this);
    connect(tray_, &TrayIcon::doubleClicked, this, &frmSkelmar::Picture1_DblClick);
    connect(timerSystray, &QTimer::timeout, this, &frmSkelmar::timerSystray_Timer);
    connect(timerFlashIcon, &QTimer::timeout, this, &frmSkelmar::timerFlashIcon_Timer);
    setLayoutLimits();
}

void frmSkelmar::addTrayIcon()
{
    // The window's own icon, and Picture2's picture to blink with.
    const QPixmap alternate = Picture2->pixmap();
    tray_->setPictures(windowIcon(), alternate.isNull() ? windowIcon() : QIcon(alternate));
    tray_->add();
}

void frmSkelmar::setTrayIconNormal() { tray_->showNormalPicture(); }

void frmSkelmar::setTrayIconAlternate() { tray_->showAlternatePicture(); }

void frmSkelmar::removeTrayIcon() { tray_->remove(); }

void frmSkelmar::Picture1_DblClick()
{
    timerFlashIcon->stop();
    showMaximized();
    raise();
    activateWindow();
    inTray = false;
    timerSystray->stop();
    removeTrayIcon();
}

void frmSkelmar::timerSystray_Timer()
{
    // The notification area can go away under a hidden window (its host ended): bring the
    // window back to the taskbar, where the user can still reach it.
    if (inTray && !(trayHostAvailable && trayHostAvailable())) {
        timerSystray->stop();
        removeTrayIcon();
        inTray = false;
        showMinimized();
        return;
    }
    addTrayIcon();
}

void frmSkelmar::timerFlashIcon_Timer()
{
    runBlinkStep([this] { setTrayIconAlternate(); });
    // The way back to the normal picture is a timer of its own, not a wait: the window goes on
    // handling the lobby meanwhile.
    QTimer::singleShot(BlinkMs, this, [this] { runBlinkStep([this] { setTrayIconNormal(); }); });
}

void frmSkelmar::runBlinkStep(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AppError& e) {
        reportError(QStringLiteral("error during flash icon timer: ") + QString::number(e.number()) + u' ' +
                    e.description());
    }
}

void frmSkelmar::trayAlert(bool soundWanted, const QString& relativePath, const QString& text)
{
    // Nothing signals while the window is up.
    if (!isMinimized())
        return;
    if (soundWanted)
        playWave(alertSoundPath(gta2.gta2Folder, relativePath));
    if (!timerFlashIcon->isActive())
        timerFlashIcon->start();
    trayIconRecord().setTip(text);
    // Minimized on the taskbar (no notification area): the taskbar entry asks for attention.
    if (!inTray)
        QApplication::alert(this);
}

AlertSettings frmSkelmar::alertSettings() const
{
    using Check = Settings::Check;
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

void frmSkelmar::alertForAnnouncement(const QString& hostNick, std::optional<int> countryIndex, const QString& pingText)
{
    for (const Alert& alert : announcementAlerts(alertSettings(), isMinimized(), hostNick, countryIndex, pingText))
        trayAlert(alert.soundWanted, alert.soundFile, alert.tooltip);
}

void frmSkelmar::alertForJoin(const QString& nick, const QString& pingText)
{
    if (const std::optional<Alert> alert = joinAlert(alertSettings(), isMinimized(), nick, txtNick->text(), pingText))
        trayAlert(alert->soundWanted, alert->soundFile, alert->tooltip);
}
