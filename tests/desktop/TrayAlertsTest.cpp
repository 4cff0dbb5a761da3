// The attention signals of a minimized program: the icon going up, the alert rules meeting
// the user's settings, the voices, the blinking and the ways back to the window. The desktop's
// notification area and the sound output are stood in for; settings, rules, timers and files
// are the real ones.
#include "RecordingDesktopNotifications.h"
#include "RecordingNotificationArea.h"
#include "RecordingWaveOutput.h"
#include "desktop/AlertRules.h"
#include "desktop/TrayAlerts.h"
#include "settings/CountryTable.h"
#include "settings/Settings.h"
#include "support/MemoryRegistryStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Builds a real TrayAlerts over in-memory registry settings, a recording notification area and a
// recording sound output, with voice files in a temporary folder.
class TrayAlertsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The folder ends in "/" so that voice() and the folder source can append relative paths
        // to it directly.
        gta2Folder = home.filePath("GTA2") + "/";
        QDir().mkpath(gta2Folder + "data/audio/VOCALS");
        // Empty files are enough, since the recording output only keeps the path it is given.
        // Their names use different letter cases.
        for (const char* voice : {"LAUGH4.WAV", "Laugh6.wav", "laugh2.wav", "laugh1.WAV"}) {
            QFile f(gta2Folder + "data/audio/VOCALS/" + voice);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // A user watching Germany and France, alerting for hosts and joiners within 150 ms.
        const std::pair<const char*, QString> stored[] = {
            {"Flash1", "1"}, {"Sound1", "1"}, {"Location1", QString::number(germany)},
            {"Flash2", "1"}, {"Sound2", "1"}, {"Location2", QString::number(france)},
            {"Flash3", "1"}, {"Sound3", "1"}, {"Ping", "150"},
        };
        // The values are stored as text under the program's key, where Settings reads them. The
        // Location values are indices into countryNames(), found by name in the members below.
        for (const auto& [name, text] : stored)
            store.putText(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), QLatin1String(name), text);

        // The raw pointer is taken before the output moves into TrayAlerts, which owns it from
        // here on.
        auto recording = std::make_unique<RecordingWaveOutput>();
        sound = recording.get();
        alerts = std::make_unique<TrayAlerts>(settings, area, std::move(recording));
        // The folder is asked for through a lambda at each alert, so a test that clears gta2Folder
        // changes where the next voice is looked for.
        alerts->setGta2FolderSource([this] { return gta2Folder; });
        // This text stays the tooltip until an alert replaces it.
        alerts->setToolTip("Skelmar v1.21");
    }

    void TearDown() override
    {
        // Each end() starts the next waiting voice. The loop empties the queue, so no voice is
        // still pending when alerts is destroyed.
        while (alerts->player().isPlaying())
            sound->end();
    }

    QString voice(const char* name) const { return gta2Folder + "data/audio/VOCALS/" + name; }
    // Reads the tooltip kept in the icon's record. That record holds an alert's text before the
    // area has been shown it, since the area gets it at the next blink.
    QString tip() { return alerts->icon().record().tip(); }

    const int germany = int(countryNames().indexOf("Germany"));
    const int france = int(countryNames().indexOf("France"));
    QTemporaryDir home;
    QString gta2Folder;
    MemoryRegistryStore store;
    // Members are built in declaration order, so store already exists when Settings is given it.
    Settings settings{store};
    RecordingNotificationArea area;
    RecordingWaveOutput* sound = nullptr;
    // Declared last, so it is destroyed first, before the settings, area and store it refers to.
    std::unique_ptr<TrayAlerts> alerts;
};
} // namespace

TEST_F(TrayAlertsTest, MinimizingPutsTheIconUpOnce)
{
    EXPECT_TRUE(alerts->windowMinimized()) << "the window hides behind the icon";
    EXPECT_TRUE(alerts->inTray());
    EXPECT_TRUE(alerts->icon().isUp());
    EXPECT_EQ(area.shownToolTip, "Skelmar v1.21");
    EXPECT_TRUE(alerts->timerSystray()->isActive());
    EXPECT_EQ(alerts->timerSystray()->interval(), 30000);
    EXPECT_FALSE(alerts->timerFlashIcon()->isActive());

    // The second call returns false and shows nothing, so area.shows stays 1.
    EXPECT_FALSE(alerts->windowMinimized()) << "already behind the icon";
    EXPECT_EQ(area.shows, 1);
}

TEST_F(TrayAlertsTest, AnAlertPlaysTheVoiceBlinksAndSaysWhatHappened)
{
    alerts->windowMinimized();
    alerts->announcementAlert("bob", germany, std::nullopt);

    // Germany is the first watched country and no ping was given, so only the country voice plays.
    EXPECT_EQ(sound->started, QStringList{voice("LAUGH4.WAV")}) << "found whatever its case";
    EXPECT_TRUE(alerts->timerFlashIcon()->isActive());
    EXPECT_EQ(alerts->timerFlashIcon()->interval(), 500);
    EXPECT_EQ(tip(), "Skelmar, bob has hosted ( Germany )");

    // The next blink shows the new tooltip with the alternate picture, then the normal one.
    alerts->timerFlashIcon_Timer();
    EXPECT_EQ(area.shownPicture, TrayPicture::Alternate);
    EXPECT_EQ(area.shownToolTip, "Skelmar, bob has hosted ( Germany )");
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.shownPicture == TrayPicture::Normal; }, 5000));
}

TEST_F(TrayAlertsTest, OneAnnouncementCanRaiseTwoAlertsAndBothVoicesPlayInTurn)
{
    alerts->windowMinimized();
    // France and 40 ms both match, so two alerts are raised. The country voice starts first, and
    // the close-game voice waits until end() frees the output.
    alerts->announcementAlert("bob", france, 40);
    EXPECT_EQ(sound->started, QStringList{voice("Laugh6.wav")});
    sound->end();
    EXPECT_EQ(sound->started, QStringList({voice("Laugh6.wav"), voice("laugh2.wav")}));
    EXPECT_EQ(tip(), "Skelmar, bob has hosted ( 40 ms )") << "the second alert's text wins";
}

TEST_F(TrayAlertsTest, NothingSignalsWhileTheWindowIsUp)
{
    // The window was never minimized here, so all three kinds of alert do nothing, including a
    // trayAlert called directly.
    alerts->announcementAlert("bob", germany, 40);
    alerts->joinAlert("carol", "me", 20);
    alerts->trayAlert(true, alert_sounds::CloseJoiner, "Skelmar, carol has joined ( 20 )");
    EXPECT_TRUE(sound->started.isEmpty());
    EXPECT_FALSE(alerts->timerFlashIcon()->isActive());
    EXPECT_EQ(tip(), "Skelmar v1.21");

    // Minimized and back again: up once more.
    alerts->windowMinimized();
    // Back up again, the window lets the join alert play nothing.
    alerts->windowRestored();
    alerts->joinAlert("carol", "me", 20);
    EXPECT_TRUE(sound->started.isEmpty());
}

TEST_F(TrayAlertsTest, JoinersAlertOnlyWhenCloseAndNotOurselves)
{
    alerts->windowMinimized();
    // The nick box's blanks are trimmed, so this is our own join and gives no alert. At 150 ms the
    // ping equals the threshold, and a joiner must be strictly below it.
    alerts->joinAlert("me", " me ", 20);
    alerts->joinAlert("carol", "me", 150);
    EXPECT_FALSE(alerts->timerFlashIcon()->isActive());
    alerts->joinAlert("carol", "me", 149);
    EXPECT_EQ(sound->started, QStringList{voice("laugh1.WAV")});
    EXPECT_EQ(tip(), "Skelmar, carol has joined ( 149 ms )");
}

// The alerts read the settings as they are now: an edit in the open settings dialog counts.
TEST_F(TrayAlertsTest, TheSettingsAsTheyAreNowDecide)
{
    alerts->windowMinimized();
    // The check is changed in the live settings without saving, and the very next alert already
    // sees it.
    settings.setCheck(Settings::Check::Sound1, 0);
    alerts->announcementAlert("bob", germany, std::nullopt);
    EXPECT_TRUE(sound->started.isEmpty()) << "no voice, but the blinking";
    EXPECT_TRUE(alerts->timerFlashIcon()->isActive());
    settings.setLocation1Index(france);
    alerts->announcementAlert("ann", france, std::nullopt);
    EXPECT_EQ(tip(), "Skelmar, ann has hosted ( France )");
}

TEST_F(TrayAlertsTest, WithoutAGta2FolderTheAlertStillBlinksAndSetsTheTooltip)
{
    // With the folder cleared, the voice path is the bare relative path, where no file exists, so
    // nothing reaches the player. The blinking and the tooltip do not depend on the voice.
    gta2Folder.clear();
    alerts->windowMinimized();
    alerts->joinAlert("carol", "me", 20);
    EXPECT_TRUE(sound->started.isEmpty()) << "no voice file at the bare relative path";
    EXPECT_TRUE(alerts->timerFlashIcon()->isActive());
    EXPECT_EQ(tip(), "Skelmar, carol has joined ( 20 ms )");
}

TEST_F(TrayAlertsTest, ADoubleClickOnTheIconAsksForTheWindowBack)
{
    QSignalSpy restore(alerts.get(), &TrayAlerts::restoreRequested);
    alerts->windowMinimized();
    alerts->joinAlert("carol", "me", 20);

    // The double click restores the window. restoreRequested fires once, and the tray, the
    // blinking and the 30 s icon check all stop.
    area.doubleClick();
    EXPECT_EQ(restore.size(), 1);
    EXPECT_FALSE(alerts->inTray());
    EXPECT_FALSE(alerts->isMinimized());
    EXPECT_FALSE(alerts->timerFlashIcon()->isActive());
    EXPECT_FALSE(alerts->timerSystray()->isActive());
    EXPECT_FALSE(alerts->icon().isUp());

    // The last alert's text stays the tooltip, also at the next minimize.
    EXPECT_TRUE(alerts->windowMinimized());
    EXPECT_EQ(area.shownToolTip, "Skelmar, carol has joined ( 20 ms )");
}

TEST_F(TrayAlertsTest, TheIconIsPutBackWhileTheWindowIsInTheTray)
{
    alerts->windowMinimized();
    // The icon goes while the window stays in the tray. A 10 ms check interval lets the timer put
    // it back within the wait.
    alerts->icon().remove(); // the tray host lost it, as when it restarts
    alerts->timerSystray()->setInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts->icon().isUp(); }, 5000));
    EXPECT_TRUE(alerts->inTray());
}

TEST_F(TrayAlertsTest, WhenTheTrayGoesAwayTheWindowReturnsToTheTaskbar)
{
    QSignalSpy lost(alerts.get(), &TrayAlerts::trayLost);
    alerts->windowMinimized();
    area.hasTray = false;
    // Calling the timer slot directly runs the check at once. It finds no tray, emits trayLost and
    // takes the window out of the tray.
    alerts->timerSystray_Timer();
    EXPECT_EQ(lost.size(), 1);
    EXPECT_FALSE(alerts->inTray());
    EXPECT_FALSE(alerts->timerSystray()->isActive());
    EXPECT_FALSE(alerts->icon().isUp());
}

TEST_F(TrayAlertsTest, WithoutATrayTheWindowStaysOnTheTaskbarAndStillAlerts)
{
    QSignalSpy attention(alerts.get(), &TrayAlerts::attentionWanted);
    area.hasTray = false;
    // Without a tray, minimizing returns false and no icon goes up, yet the alert below still
    // plays and blinks.
    EXPECT_FALSE(alerts->windowMinimized());
    EXPECT_FALSE(alerts->inTray());
    EXPECT_FALSE(alerts->icon().isUp());
    EXPECT_FALSE(alerts->timerSystray()->isActive());

    alerts->announcementAlert("bob", germany, std::nullopt);
    EXPECT_EQ(sound->started, QStringList{voice("LAUGH4.WAV")});
    EXPECT_TRUE(alerts->timerFlashIcon()->isActive());
    EXPECT_EQ(attention.size(), 1) << "the taskbar entry asks for attention";
    alerts->timerFlashIcon_Timer(); // blinking an icon that is not there is harmless
    EXPECT_FALSE(alerts->icon().isUp());
    EXPECT_EQ(area.shows, 0);

    // Coming back from the taskbar ends the attention signal.
    alerts->windowRestored();
    EXPECT_FALSE(alerts->timerFlashIcon()->isActive());
}

TEST_F(TrayAlertsTest, LeavingTakesTheIconAway)
{
    alerts->windowMinimized();
    alerts->removeIcon();
    EXPECT_FALSE(alerts->icon().isUp());
    EXPECT_FALSE(area.visible);
}

// Alerts as desktop messages: where the desktop has no notification area they are on unless
// the user said otherwise, with a tray they are off unless the user asked for them.
class TrayAlertsDesktopNotificationsTest : public TrayAlertsTest {
protected:
    void SetUp() override
    {
        TrayAlertsTest::SetUp();
        // This runs after the base SetUp, so alerts already exists to be given the notifications.
        alerts->setDesktopNotifications(&notifications);
    }
    RecordingDesktopNotifications notifications;
};

TEST_F(TrayAlertsDesktopNotificationsTest, TheSettingAndTheTrayDecideWhetherAMessageGoesOut)
{
    struct Case {
        bool tray;
        const char* stored; // "" : never chosen
        bool shown;
    };
    // Without a tray, messages are on unless "0" is stored. With a tray, only "1" turned them on
    // among these cases; "yes" did not.
    const Case cases[] = {
        {false, "", true}, {true, "", false}, {false, "0", false}, {true, "1", true}, {true, "yes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tray ") + (c.tray ? "yes" : "no") + ", stored \"" + c.stored + "\"");
        store.putText(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), "DesktopNotifications", c.stored);
        // Unsaved edits are dropped, so the setting is read again from the text just stored.
        settings.discardEdits();
        area.hasTray = c.tray;
        notifications.bodies.clear();
        alerts->windowMinimized();
        alerts->announcementAlert("bob", germany, std::nullopt);
        EXPECT_EQ(notifications.bodies.size(), c.shown ? 1 : 0);
        // The icon or the taskbar entry blinks in every case.
        EXPECT_TRUE(alerts->timerFlashIcon()->isActive());
        // Each case ends with the window back, by whichever way exists, so that the next case's
        // windowMinimized starts from the window being up.
        if (area.hasTray)
            area.doubleClick();
        else
            alerts->windowRestored();
        while (alerts->player().isPlaying())
            sound->end();
    }
}

TEST_F(TrayAlertsDesktopNotificationsTest, TheMessageIsTheTooltipsTextAndAClickBringsTheWindowBack)
{
    area.hasTray = false;
    QSignalSpy restore(alerts.get(), &TrayAlerts::restoreRequested);
    alerts->windowMinimized();
    alerts->announcementAlert("bob", germany, std::nullopt);
    ASSERT_EQ(notifications.bodies, QStringList{"Skelmar, bob has hosted ( Germany )"});
    EXPECT_EQ(notifications.summaries, QStringList{"Skelmar"});
    // A text too long for the tooltip's field is the field's text, cut as the tooltip is.
    alerts->joinAlert("a_rather_long_nick_for_a_lobby_of_gta2_players", "me", 20);
    EXPECT_EQ(notifications.bodies.last(), tip());
    EXPECT_EQ(notifications.bodies.last().size(), TrayIconRecord::TipSize);

    // Clicking the message works like the double click: the window is asked back, the blinking
    // stops and the message is withdrawn.
    notifications.click();
    EXPECT_EQ(restore.count(), 1);
    EXPECT_FALSE(alerts->isMinimized());
    EXPECT_FALSE(alerts->timerFlashIcon()->isActive());
    EXPECT_FALSE(notifications.up) << "the message goes once the window is back";
}

TEST_F(TrayAlertsDesktopNotificationsTest, RestoringTheWindowTakesTheMessageDown)
{
    area.hasTray = false;
    alerts->windowMinimized();
    alerts->announcementAlert("bob", germany, std::nullopt);
    ASSERT_TRUE(notifications.up);
    alerts->windowRestored();
    EXPECT_FALSE(notifications.up);
}

TEST_F(TrayAlertsDesktopNotificationsTest, AServiceThatIsNotThereIsReportedWithWhatToDo)
{
    QSignalSpy unavailable(alerts.get(), &TrayAlerts::notificationsUnavailable);
    // The service's reason is passed on in the message, together with the label of the setting the
    // user can change.
    notifications.fail("there is no D-Bus session bus");
    ASSERT_EQ(unavailable.count(), 1);
    const QString message = unavailable.first().first().toString();
    EXPECT_TRUE(message.contains("there is no D-Bus session bus")) << message.toStdString();
    EXPECT_TRUE(message.contains("Also show alerts as desktop notifications")) << message.toStdString();
}
