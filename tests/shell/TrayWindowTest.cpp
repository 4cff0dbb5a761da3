// The main window and the notification area: going there, coming back, and an alert reaching
// the user while the window is minimized. The rules themselves are the tray alerts' (tested
// with them); here the window's part: hiding, showing, the taskbar, and what it hands over
// (the GTA2 folder, its caption as the first tooltip). The desktop's tray host is stood in for
// (there is none offscreen).
#include "ShellFixture.h"
#include "desktop/RecordingWaveOutput.h"
#include "desktop/TrayAlerts.h"
#include "desktop/WavePlayer.h"
#include "settings/CountryTable.h"
#include "ui/SystemNotificationArea.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace {
// Adds a game folder that holds a voice file, a switch deciding whether a tray host is reported,
// and a recorder for sound started by the alerts.
class TrayWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        gta2Folder = home.filePath("GTA2") + "/";
        QDir().mkpath(gta2Folder + "data/audio/VOCALS");
        // Only the file's presence at this path matters. It is opened for writing and left empty,
        // and the alert test expects exactly this path to be played.
        QFile f(gta2Folder + "data/audio/VOCALS/LAUGH4.WAV");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        // The recorder wraps the window's player, so it is dropped before the base TearDown runs.
        sound.reset();
        ShellTest::TearDown();
    }

    // A user watching Germany with sound.
    frmSkelmar& startWatching()
    {
        // These settings must be stored before start(), which reads them. Location1 holds
        // Germany's index in the country table.
        putSetting("GTA2folder", gta2Folder);
        putSetting("Flash1", "1");
        putSetting("Sound1", "1");
        putSetting("Location1", QString::number(germany));
        frmSkelmar& w = start();
        // The lambda reads trayHost on every check. A test can therefore change the member after
        // startup, and the next check sees the new value.
        w.core().alerts().trayHostAvailable = [this] { return trayHost; };
        sound = std::make_unique<ScopedRecordingOutput>(w.core().alerts().player());
        return w;
    }

    // The minimized flag is added to the current state, so flags already set, such as maximized,
    // are kept.
    void minimize() { window->setWindowState(window->windowState() | Qt::WindowMinimized); }
    // Uses the last notification area in trayAreas, which belongs to the window started most
    // recently.
    QSystemTrayIcon* platformIcon() const { return trayAreas.back().get()->platformIcon(); }

    const int germany = int(countryNames().indexOf("Germany"));
    QString gta2Folder;
    bool trayHost = true;
    std::unique_ptr<ScopedRecordingOutput> sound;
};
} // namespace

TEST_F(TrayWindowTest, MinimizingHidesTheWindowBehindTheIcon)
{
    frmSkelmar& w = startWatching();
    minimize();
    EXPECT_TRUE(w.core().alerts().inTray());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(platformIcon()->isVisible());
    EXPECT_EQ(platformIcon()->toolTip(), "Skelmar v1.21") << "the caption is the first tooltip";
    EXPECT_TRUE(w.core().timer("timerSystray")->isActive());
    // Both timers are found as children of the core under their design names, so they are the same
    // objects that timer() hands out.
    EXPECT_EQ(w.core().findChild<QTimer*>("timerSystray"), w.core().timer("timerSystray"));
    EXPECT_EQ(w.core().findChild<QTimer*>("timerFlashIcon"), w.core().timer("timerFlashIcon"));
}

TEST_F(TrayWindowTest, AnAlertWhileMinimizedPlaysTheVoiceFromTheGta2Folder)
{
    frmSkelmar& w = startWatching();
    w.core().alerts().announcementAlert("bob", germany, std::nullopt);
    EXPECT_TRUE(sound->output->started.isEmpty()) << "nothing while the window is up";

    minimize();
    w.core().alerts().announcementAlert("bob", germany, std::nullopt);
    EXPECT_EQ(sound->output->started, QStringList{gta2Folder + "data/audio/VOCALS/LAUGH4.WAV"});
    EXPECT_TRUE(w.core().timer("timerFlashIcon")->isActive());

    // A folder chosen later is where the next voice comes from.
    w.txtGTA2folder->setText(home.filePath("elsewhere"));
    // The first playback is ended before the next alert. started still holds a single entry
    // afterwards because nothing new was started.
    sound->output->end();
    w.core().alerts().announcementAlert("bob", germany, std::nullopt);
    EXPECT_EQ(sound->output->started.size(), 1) << "no voice there";
}

TEST_F(TrayWindowTest, ADoubleClickOnTheIconBringsTheWindowBackMaximized)
{
    frmSkelmar& w = startWatching();
    minimize();
    w.core().alerts().announcementAlert("bob", germany, std::nullopt);

    // The signal is emitted directly, since offscreen there is no icon to click.
    emit platformIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.core().alerts().inTray());
    EXPECT_FALSE(w.core().timer("timerFlashIcon")->isActive());
    EXPECT_FALSE(w.core().timer("timerSystray")->isActive());
    EXPECT_FALSE(platformIcon()->isVisible());

    minimize();
    EXPECT_FALSE(w.isVisible()) << "and goes behind the icon again";
}

TEST_F(TrayWindowTest, OtherClicksOnTheIconDoNothing)
{
    frmSkelmar& w = startWatching();
    minimize();
    // These are all the activation reasons apart from DoubleClick, and none of them may bring the
    // window back.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick})
        emit platformIcon()->activated(reason);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.core().alerts().inTray());
}

TEST_F(TrayWindowTest, WhenTheTrayGoesAwayTheWindowReturnsToTheTaskbar)
{
    frmSkelmar& w = startWatching();
    minimize();
    trayHost = false;
    // The systray timer's slot is run by hand instead of waiting out timerSystray's 30-second
    // interval. Because trayHost is now false, this check finds the tray gone.
    w.core().alerts().timerSystray_Timer();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w.core().alerts().inTray());
}

TEST_F(TrayWindowTest, WithoutATrayTheWindowMinimizesToTheTaskbarAndStillAlerts)
{
    // Set before startWatching so that the very first check of the installed lambda already
    // answers false.
    trayHost = false;
    frmSkelmar& w = startWatching();
    minimize();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w.core().alerts().inTray());
    EXPECT_FALSE(platformIcon()->isVisible());

    w.core().alerts().announcementAlert("bob", germany, std::nullopt);
    EXPECT_EQ(sound->output->started.size(), 1);
    EXPECT_TRUE(w.core().timer("timerFlashIcon")->isActive());

    // Coming back from the taskbar ends the attention signal.
    w.showNormal();
    EXPECT_FALSE(w.core().timer("timerFlashIcon")->isActive());
}

TEST_F(TrayWindowTest, WithoutAnyTrayHostOnThisDesktopNothingBreaks)
{
    // The real question to the desktop: offscreen there is no notification area.
    frmSkelmar& w = start();
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    minimize();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.core().alerts().inTray());
    w.showNormal();
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(TrayWindowTest, LeavingTheProgramTakesTheIconAway)
{
    frmSkelmar& w = startWatching();
    minimize();
    ASSERT_TRUE(platformIcon()->isVisible());
    w.shutdown();
    EXPECT_FALSE(platformIcon()->isVisible());
    // processEnds counts how often the window asked the process to end. Shutdown asks exactly
    // once.
    EXPECT_EQ(processEnds, 1);
}
