// The notification-area icon and the attention signals it gives while the window is minimized.
#include "frmSkelmar.h"

#include "desktop/AlertRules.h"
#include "desktop/AlertSoundPath.h"
#include "desktop/TrayIcon.h"
#include "desktop/TrayIconRecord.h"
#include "desktop/modPlayWave.h"
#include "settings/frmSettings.h"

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
    const frmSettings* s = frmSettings::instance();
    AlertSettings a;
    a.flash1 = s->chkFlash1->value();
    a.flash2 = s->chkFlash2->value();
    a.flash3 = s->chkFlash3->value();
    a.sound1 = s->chkSound1->value();
    a.sound2 = s->chkSound2->value();
    a.sound3 = s->chkSound3->value();
    a.location1Index = s->cboLocation1->currentIndex();
    a.location2Index = s->cboLocation2->currentIndex();
    a.location1Text = s->cboLocation1->currentText();
    a.location2Text = s->cboLocation2->currentText();
    a.pingThresholdText = s->txtPing->text();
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
