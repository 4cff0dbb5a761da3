// The first start in an empty home: the chat view says how to begin, the folder picker opens
// where GTA2 usually is, and a cancelled picker leaves a line that says what Connect needs.
#include "ShellFixture.h"

#include "support/PeFixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {
class FirstStart : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // No Wine prefix with a GTA2 in it, and one whose Program Files the picker can open.
        savedPrefix = qgetenv("WINEPREFIX");
        prefix = home.filePath("prefix");
        QDir().mkpath(prefix + "/drive_c/Program Files");
        qputenv("WINEPREFIX", prefix.toLocal8Bit());
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        if (savedPrefix.isNull())
            qunsetenv("WINEPREFIX");
        else
            qputenv("WINEPREFIX", savedPrefix);
    }
    QStringList chatLines() const { return window->chatText().split('\n', Qt::SkipEmptyParts); }

    QByteArray savedPrefix;
    QString prefix;
};
} // namespace

TEST_F(FirstStart, TheChatViewSaysToChooseTheFolderThenConnect)
{
    noTimeStamps();
    frmSkelmar& w = start();
    ASSERT_TRUE(w.txtGTA2folder->text().isEmpty());
    const QStringList lines = chatLines();
    const qsizetype first = lines.indexOf(QRegularExpression("^Skelmar does not know where GTA2 is yet.*"));
    ASSERT_GE(first, 0) << w.chatText().toStdString();
    ASSERT_LT(first + 1, lines.size());
    // The advice names the menu item and the button as the window shows them.
    EXPECT_TRUE(lines.at(first).contains("Tools > GTA2 folder")) << lines.at(first).toStdString();
    EXPECT_EQ(w.mnuSettingsGTA2EXE->text(), "&GTA2 folder");
    EXPECT_TRUE(lines.at(first + 1).contains("Connect to Skelmar server")) << lines.at(first + 1).toStdString();
}

TEST_F(FirstStart, AKnownFolderNeedsNoAdvice)
{
    const QString game = home.filePath("gta2");
    QDir().mkpath(game);
    makeGta2Exe(game, 10, 5, 0, 0);
    putSetting("GTA2folder", game);
    frmSkelmar& w = start();
    EXPECT_FALSE(w.chatText().contains("does not know where GTA2 is")) << w.chatText().toStdString();
}

TEST_F(FirstStart, ThePickerOpensInProgramFilesAndACancelSaysWhatConnectNeeds)
{
    frmSkelmar& w = start();
    dialogs.folders = {home.filePath("prefix"), std::nullopt};
    w.mnuSettingsGTA2EXE->trigger();

    ASSERT_EQ(dialogs.pickerStarts.size(), 2);
    EXPECT_EQ(dialogs.pickerStarts.at(0), prefix + "/drive_c/Program Files");
    ASSERT_EQ(dialogs.messages.size(), 1) << "the folder without gta2.exe is explained";
    EXPECT_TRUE(dialogs.messages.first().startsWith("There is no gta2.exe in " + prefix));
    EXPECT_TRUE(w.chatText().contains("Connect needs the GTA2 folder")) << w.chatText().toStdString();
    EXPECT_TRUE(w.txtGTA2folder->text().isEmpty());
}

TEST_F(FirstStart, ChoosingTheGameAfterwardsKeepsItWithoutAnyNote)
{
    frmSkelmar& w = start();
    const QString game = prefix + "/drive_c/Program Files/Rockstar Games/GTA2";
    QDir().mkpath(game);
    makeGta2Exe(game, 10, 5, 0, 0);
    dialogs.folders = {game};
    w.mnuSettingsGTA2EXE->trigger();
    EXPECT_EQ(QDir::cleanPath(w.txtGTA2folder->text()), game);
    EXPECT_EQ(w.lblGTA2ver->text(), "10.5");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(w.chatText().contains("Connect needs the GTA2 folder"));
}
