/*
 * Tests how the window's GTA2 folder controls are wired. The folder caption and the settings menu
 * both open the folder picker through the dialogs fixture, and a picked folder is stored with a
 * trailing separator and its version detected. Typing a folder sets it without detection. The
 * manager picture starts "gta2 manager.EXE" from that folder through the recording runner, or
 * prints an error in the chat.
 */
#include "ShellFixture.h"

#include "shell/ClickableLabel.h"
#include "support/PeFixture.h"
#include "support/RecordingRunner.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

TEST_F(ShellTest, FolderCaptionAndMenuOpenThePicker)
{
    const QString folder = home.filePath("picked");
    QDir().mkpath(folder);
    // The version numbers given here are what the window later shows as "10.3".
    makeGta2Exe(folder, 10, 3, 0, 0);

    frmSkelmar& w = start();
    // One queued answer serves the caption click, so the later menu pick gets none, which is the
    // cancel checked below.
    dialogs.folders = {folder};
    QTest::mouseClick(w.lblFolder, Qt::LeftButton);
    EXPECT_EQ(dialogs.pickerTitles, QStringList{"Where did you stash GTA2?"});
    EXPECT_EQ(w.txtGTA2folder->text(), folder + QDir::separator());
    EXPECT_EQ(w.lblGTA2ver->text(), "10.3");

    // Cancelling from the menu keeps the folder.
    w.mnuSettingsGTA2EXE->trigger();
    // A second title shows the menu opened the same picker.
    EXPECT_EQ(dialogs.pickerTitles.size(), 2);
    EXPECT_EQ(w.txtGTA2folder->text(), folder + QDir::separator());
}

TEST_F(ShellTest, TypingAFolderChangesItWithoutDetecting)
{
    frmSkelmar& w = start();
    // keyClicks types one character at a time; the folder follows the text, but the version label
    // stays empty because typing runs no detection.
    QTest::keyClicks(w.txtGTA2folder, "/somewhere");
    EXPECT_EQ(w.core().gta2().folder(), "/somewhere");
    EXPECT_EQ(w.lblGTA2ver->text(), QString());
}

TEST_F(ShellTest, ManagerPictureStartsTheManagerFromTheGta2Folder)
{
    const QString folder = home.filePath("gta2") + QDir::separator();
    QDir().mkpath(folder);

    frmSkelmar& w = start();
    w.txtGTA2folder->setText(folder);
    QTest::mouseClick(w.Image2, Qt::LeftButton);
    // Without the manager file nothing is started, and only the error line appears.
    EXPECT_TRUE(w.chatText().contains("Error launching GTA2 Manager\r\n"));
    EXPECT_TRUE(runner.starts.isEmpty());

    // An empty file is enough; the launch is attempted once a file by that exact name exists.
    QFile manager(folder + "gta2 manager.EXE");
    ASSERT_TRUE(manager.open(QIODevice::WriteOnly));
    manager.close();
    QTest::mouseClick(w.Image2, Qt::LeftButton);
    ASSERT_EQ(runner.starts.size(), 1);
    EXPECT_EQ(QDir::cleanPath(runner.starts[0].program), QDir::cleanPath(manager.fileName()));
    // The working directory keeps the folder's trailing separator.
    EXPECT_EQ(runner.starts[0].workingDir, folder);

    // A failing runner has its message appended after the error text and a colon.
    runner.failure = "Could not start wine: not found";
    QTest::mouseClick(w.Image2, Qt::LeftButton);
    EXPECT_TRUE(w.chatText().contains("Error launching GTA2 Manager: Could not start wine: not found"));
}
