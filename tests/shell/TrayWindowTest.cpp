// The main window in the notification area: going there, coming back, and the attention
// signals while it is minimized. The desktop's tray host is stood in for (there is none
// offscreen); the icon, the timers, the settings and the files are the real ones.
#include "ShellFixture.h"
#include "desktop/RecordingWaveOutput.h"
#include "desktop/AlertRules.h"
#include "desktop/TrayIcon.h"
#include "desktop/TrayIconRecord.h"
#include "settings/CountryTable.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace {
class TrayWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        germany = int(countryNames().indexOf("Germany"));
        france = int(countryNames().indexOf("France"));
        gta2Folder = home.filePath("GTA2") + "/";
        QDir().mkpath(gta2Folder + "data/audio/VOCALS");
        for (const char* voice : {"LAUGH4.WAV", "Laugh6.wav", "laugh2.wav", "laugh1.WAV"}) {
            QFile f(gta2Folder + "data/audio/VOCALS/" + voice);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    // A user watching Germany and France, alerting for hosts and joiners within 150 ms.
    frmSkelmar& startWatching()
    {
        putSetting("GTA2folder", gta2Folder);
        putSetting("Flash1", "1");
        putSetting("Sound1", "1");
        putSetting("Location1", QString::number(germany));
        putSetting("Flash2", "1");
        putSetting("Sound2", "1");
        putSetting("Location2", QString::number(france));
        putSetting("Flash3", "1");
        putSetting("Sound3", "1");
        putSetting("Ping", "150");
        frmSkelmar& w = start();
        w.trayHostAvailable = [this] { return trayHost; };
        return w;
    }

    void minimize() { window->setWindowState(window->windowState() | Qt::WindowMinimized); }
    QString voice(const char* name) const { return gta2Folder + "data/audio/VOCALS/" + name; }
    TrayIcon& tray() const { return *window->trayIcon(); }

    int germany = -1;
    int france = -1;
    QString gta2Folder;
    bool trayHost = true;
    ScopedRecordingOutput sound;
};
} // namespace

TEST_F(TrayWindowTest, MinimizingHidesTheWindowBehindTheIcon)
{
    frmSkelmar& w = startWatching();
    minimize();
    EXPECT_TRUE(w.inTray);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(tray().isUp());
    EXPECT_EQ(tray().shownToolTip(), "Skelmar v1.21");
    EXPECT_TRUE(w.timerSystray->isActive());
    EXPECT_FALSE(w.timerFlashIcon->isActive());
}

TEST_F(TrayWindowTest, AnAlertPlaysTheVoiceBlinksAndSaysWhatHappened)
{
    frmSkelmar& w = startWatching();
    minimize();
    w.alertForAnnouncement("bob", germany, "-");

    EXPECT_EQ(sound.output->started, QStringList{voice("LAUGH4.WAV")}) << "found whatever its case";
    EXPECT_TRUE(w.timerFlashIcon->isActive());
    EXPECT_EQ(trayIconRecord().tip(), "Skelmar, bob has hosted ( Germany )");

    // The next blink shows the new tooltip with the alternate picture, then the normal one.
    w.timerFlashIcon_Timer();
    EXPECT_EQ(tray().shownPicture(), TrayPicture::Alternate);
    EXPECT_EQ(tray().shownToolTip(), "Skelmar, bob has hosted ( Germany )");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray().shownPicture() == TrayPicture::Normal; }, 5000));
}

TEST_F(TrayWindowTest, OneAnnouncementCanRaiseTwoAlertsAndBothVoicesPlayInTurn)
{
    frmSkelmar& w = startWatching();
    minimize();
    w.alertForAnnouncement("bob", france, "40");
    EXPECT_EQ(sound.output->started, QStringList{voice("Laugh6.wav")});
    sound.output->end();
    EXPECT_EQ(sound.output->started, QStringList({voice("Laugh6.wav"), voice("laugh2.wav")}));
    EXPECT_EQ(trayIconRecord().tip(), "Skelmar, bob has hosted ( 40 )") << "the second alert's text wins";
}

TEST_F(TrayWindowTest, NothingSignalsWhileTheWindowIsUp)
{
    frmSkelmar& w = startWatching();
    w.alertForAnnouncement("bob", germany, "40");
    w.alertForJoin("carol", "20");
    w.trayAlert(true, alert_sounds::CloseJoiner, "Skelmar, carol has joined ( 20 )");
    EXPECT_TRUE(sound.output->started.isEmpty());
    EXPECT_FALSE(w.timerFlashIcon->isActive());
    EXPECT_EQ(trayIconRecord().tip(), "Skelmar v1.21");
}

TEST_F(TrayWindowTest, JoinersAlertOnlyWhenCloseAndNotOurselves)
{
    frmSkelmar& w = startWatching();
    w.txtNick->setText("me");
    minimize();
    w.alertForJoin("me", "20");
    w.alertForJoin("carol", "150");
    EXPECT_FALSE(w.timerFlashIcon->isActive());
    w.alertForJoin("carol", "149");
    EXPECT_EQ(sound.output->started, QStringList{voice("laugh1.WAV")});
    EXPECT_EQ(trayIconRecord().tip(), "Skelmar, carol has joined ( 149 )");
}

TEST_F(TrayWindowTest, WithoutAGta2FolderTheAlertStillBlinksAndSetsTheTooltip)
{
    frmSkelmar& w = startWatching();
    w.gta2.gta2Folder.clear();
    minimize();
    w.alertForJoin("carol", "20");
    EXPECT_TRUE(sound.output->started.isEmpty()) << "no voice file at the bare relative path";
    EXPECT_TRUE(w.timerFlashIcon->isActive());
    EXPECT_EQ(trayIconRecord().tip(), "Skelmar, carol has joined ( 20 )");
}

TEST_F(TrayWindowTest, ADoubleClickOnTheIconBringsTheWindowBackMaximized)
{
    frmSkelmar& w = startWatching();
    minimize();
    w.alertForJoin("carol", "20");

    emit tray().platformIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.inTray);
    EXPECT_FALSE(w.timerFlashIcon->isActive());
    EXPECT_FALSE(w.timerSystray->isActive());
    EXPECT_FALSE(tray().isUp());

    // The last alert's text stays the tooltip, also at the next minimize.
    minimize();
    EXPECT_TRUE(w.inTray);
    EXPECT_EQ(tray().shownToolTip(), "Skelmar, carol has joined ( 20 )");
}

TEST_F(TrayWindowTest, OtherClicksOnTheIconDoNothing)
{
    frmSkelmar& w = startWatching();
    minimize();
    w.alertForJoin("carol", "20");
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick})
        emit tray().platformIcon()->activated(reason);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.inTray);
    EXPECT_TRUE(tray().isUp());
    EXPECT_TRUE(w.timerFlashIcon->isActive());
}

TEST_F(TrayWindowTest, TheIconIsPutBackWhileTheWindowIsInTheTray)
{
    frmSkelmar& w = startWatching();
    minimize();
    tray().remove(); // the tray host lost it, as when it restarts
    w.timerSystray->setInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray().isUp(); }, 5000));
    EXPECT_TRUE(w.inTray);
}

TEST_F(TrayWindowTest, WhenTheTrayGoesAwayTheWindowReturnsToTheTaskbar)
{
    frmSkelmar& w = startWatching();
    minimize();
    trayHost = false;
    w.timerSystray_Timer();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w.inTray);
    EXPECT_FALSE(w.timerSystray->isActive());
    EXPECT_FALSE(tray().isUp());
}

TEST_F(TrayWindowTest, WithoutATrayTheWindowMinimizesToTheTaskbarAndStillAlerts)
{
    trayHost = false;
    frmSkelmar& w = startWatching();
    minimize();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w.inTray);
    EXPECT_FALSE(tray().isUp());
    EXPECT_FALSE(w.timerSystray->isActive());

    w.alertForAnnouncement("bob", germany, "-");
    EXPECT_EQ(sound.output->started, QStringList{voice("LAUGH4.WAV")});
    EXPECT_TRUE(w.timerFlashIcon->isActive());
    w.timerFlashIcon_Timer(); // blinking an icon that is not there is harmless
    EXPECT_FALSE(tray().isUp());

    // Coming back from the taskbar ends the attention signal.
    w.showNormal();
    EXPECT_FALSE(w.timerFlashIcon->isActive());
    EXPECT_FALSE(w.inTray);
}

TEST_F(TrayWindowTest, WithoutAnyTrayHostOnThisDesktopNothingBreaks)
{
    // The real question to the desktop: offscreen there is no notification area.
    frmSkelmar& w = start();
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    minimize();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.inTray);
    w.showNormal();
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(TrayWindowTest, LeavingTheProgramTakesTheIconAway)
{
    frmSkelmar& w = startWatching();
    minimize();
    ASSERT_TRUE(tray().isUp());
    w.shutdown();
    EXPECT_FALSE(tray().isUp());
    EXPECT_EQ(processEnds, 1);
}
