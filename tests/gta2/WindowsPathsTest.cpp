// Windows paths of the game placed in a Wine prefix whose folders are spelt in mixed case,
// and the start-up check of the fixed install folders built on it.
#include "gta2/Gta2Install.h"
#include "platform/WindowsPaths.h"
#include "support/PeFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN

namespace {

// Sets or clears one environment variable for the life of the object and puts the earlier state
// back when it goes; the name pointer must outlive it, as the string literals used here do.
class ScopedEnv {
public:
    // had_ and old_ are read in the initializer list, before the body changes the variable, so the
    // destructor restores what was there before the test.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        // A null QByteArray, as QByteArray() is, unsets the variable; any other value, even an
        // empty one, is set.
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Each test gets a fresh temporary prefix with drive_c, windows and dosdevices folders, and a game
// folder spelt in mixed case, so lower- or upper-case Windows paths must be matched against it;
// QTemporaryDir removes it all afterwards.
class WinePrefixTest : public testing::Test {
protected:
    void SetUp() override
    {
        prefix = tmp.filePath("prefix");
        game = prefix + "/drive_c/Program Files/Rockstar Games/GTA2";
        ASSERT_TRUE(QDir().mkpath(game));
        ASSERT_TRUE(QDir().mkpath(prefix + "/drive_c/windows"));
        ASSERT_TRUE(QDir().mkpath(prefix + "/dosdevices"));
    }

    QTemporaryDir tmp;
    QString prefix;
    QString game;
};

} // namespace

TEST_F(WinePrefixTest, ComponentsAreMatchedIgnoringCase)
{
    const ScopedEnv env("WINEPREFIX", prefix.toLocal8Bit());
    // Puts gta2.exe in the game folder, so the cases naming the file resolve to one that exists.
    makeGta2Exe(game, 10, 5, 0, 0);
    const struct {
        const char* windows;
        QString native;
    } cases[] = {
        {"c:\\program files\\rockstar games\\gta2\\", game + "/"},
        {"c:\\program files\\rockstar games\\gta2\\gta2.exe", game + "/gta2.exe"},
        {"C:\\PROGRAM FILES\\ROCKSTAR GAMES\\GTA2", game},
        {"c:/program files/rockstar games/gta2/", game + "/"},
        {"c:\\program files\\\\rockstar games\\gta2\\", game + "/"}, // doubled separator
        // Not on disk: the rest is kept as written, lower case and all.
        {"c:\\program files\\gta2\\", prefix + "/drive_c/Program Files/gta2/"},
        {"c:\\program files\\gta2\\gta2.exe", prefix + "/drive_c/Program Files/gta2/gta2.exe"},
        {"c:\\nowhere\\Program Files\\", prefix + "/drive_c/nowhere/Program Files/"},
        {"c:\\", prefix + "/drive_c/"},
    };
    // Each failure message carries the Windows path, so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(nativePathForWindowsPath(c.windows), c.native) << c.windows;
}

// On a case-sensitive file system both folders can exist side by side; "GTA2" matches neither
// exactly, and Gta2 sorts before gta2 because 'G' comes before 'g'.
TEST_F(WinePrefixTest, ExactSpellingWinsOverAnotherCase)
{
    const ScopedEnv env("WINEPREFIX", prefix.toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(prefix + "/drive_c/Games/gta2"));
    ASSERT_TRUE(QDir().mkpath(prefix + "/drive_c/Games/Gta2"));
    EXPECT_EQ(nativePathForWindowsPath("c:\\games\\gta2"), prefix + "/drive_c/Games/gta2");
    EXPECT_EQ(nativePathForWindowsPath("c:\\games\\Gta2"), prefix + "/drive_c/Games/Gta2");
    EXPECT_EQ(nativePathForWindowsPath("c:\\games\\GTA2"), prefix + "/drive_c/Games/Gta2"); // first of the others, by name
}

// The path keeps the dosdevices link, with the letter in lower case, and the folders behind the d:
// link are matched ignoring case; e: has no link, so its path is kept as written.
TEST_F(WinePrefixTest, OtherDrivesGoThroughDosdevices)
{
    const ScopedEnv env("WINEPREFIX", prefix.toLocal8Bit());
    const QString cdrom = tmp.filePath("cdrom");
    ASSERT_TRUE(QDir().mkpath(cdrom + "/Setup/GTA2"));
    ASSERT_TRUE(QFile::link(cdrom, prefix + "/dosdevices/d:"));
    EXPECT_EQ(nativePathForWindowsPath("D:\\setup\\gta2\\"), prefix + "/dosdevices/d:/Setup/GTA2/");
    EXPECT_EQ(nativePathForWindowsPath("e:\\gta2\\"), prefix + "/dosdevices/e:/gta2/");
}

// With WINEPREFIX unset the prefix is expected at $HOME/.wine, and HOME is pointed into the
// temporary folder.
TEST_F(WinePrefixTest, DefaultPrefixIsDotWineInHome)
{
    const ScopedEnv noPrefix("WINEPREFIX", QByteArray());
    const ScopedEnv home("HOME", tmp.path().toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(".wine/drive_c/Program Files/GTA2")));
    EXPECT_EQ(nativePathForWindowsPath("c:\\program files\\gta2\\"), tmp.filePath(".wine/drive_c/Program Files/GTA2/"));
}

// Empty, Unix, relative, UNC and digit-"drive" paths all lack a letter and colon at the start, so
// each must come back unchanged.
TEST_F(WinePrefixTest, PathsWithoutADriveLetterAreLeftAlone)
{
    const ScopedEnv env("WINEPREFIX", prefix.toLocal8Bit());
    for (const char* path : {"", "/home/user/gta2/", "gta2\\", "\\\\server\\share\\gta2\\", "1:\\x"})
        EXPECT_EQ(nativePathForWindowsPath(path), path);
}

// An existing folder alone is not enough: the answer stays empty until the executable is there,
// and the rename shows its file name is matched ignoring case too.
TEST_F(WinePrefixTest, FixedInstallFolderIsTakenOnlyWhenItHoldsTheGame)
{
    const ScopedEnv env("WINEPREFIX", prefix.toLocal8Bit());
    EXPECT_EQ(nativeGta2FolderIfInstalled("c:\\program files\\rockstar games\\gta2\\"), QString());

    makeGta2Exe(game, 10, 5, 0, 0);
    ASSERT_TRUE(QFile::rename(game + "/gta2.exe", game + "/Gta2.EXE"));
    const QString folder = nativeGta2FolderIfInstalled("c:\\program files\\rockstar games\\gta2\\");
    EXPECT_EQ(folder, game + "/");
    // Program Files has no gta2 folder of its own, so this path gives empty as well.
    EXPECT_EQ(nativeGta2FolderIfInstalled("c:\\program files\\gta2\\"), QString());

    // What start-up does next: the folder found detects its release.
    Gta2Install g;
    g.gta2Folder = folder;
    // Detection reads the folder found, so the returned path must lead to the renamed executable.
    detectGta2Version(g);
    EXPECT_EQ(g.gta2Version, "2");
}

#endif
