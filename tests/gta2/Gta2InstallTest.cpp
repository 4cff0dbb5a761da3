// Release detection on real executables in real folders, the folder picker loop through a
// scripted picker, and the GTA2 Manager lookup.
#include "common/AppError.h"
#include "gta2/Gta2Install.h"
#include "platform/Dialogs.h"
#include "support/PeFixture.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifndef Q_OS_WIN
#include "support/WithoutCapabilities.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The separator the program puts between a folder and a file name.
const QString sep = QDir::separator();

// Each test gets a fresh temporary root for its folders and a ScriptedDialogs whose queued answers
// play the folder picker and whose records show which messages and pickers came up.
class Gta2InstallTest : public testing::Test {
protected:
    // A folder (no trailing separator) holding gta2.exe of the given version.
    QString gameFolder(const QString& name, quint16 a, quint16 b, quint16 c, quint16 d, qint64 padTo = 0)
    {
        const QString folder = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        makeGta2Exe(folder, a, b, c, d, padTo);
        // Native separators, so the expected paths match what the program builds with
        // QDir::separator().
        return QDir::toNativeSeparators(folder);
    }
    QString emptyFolder(const QString& name)
    {
        const QString folder = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        return QDir::toNativeSeparators(folder);
    }
    // An install as start-up leaves it for a detected folder.
    Gta2Install installedAt(const QString& folderWithSeparator)
    {
        Gta2Install g;
        g.gta2Folder = folderWithSeparator;
        // Detection runs as at start-up, so the returned install carries the code, text and label
        // of that folder's executable.
        detectGta2Version(g);
        return g;
    }

    QTemporaryDir root;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(Gta2InstallTest, DetectsEachReleaseFromTheExecutable)
{
    const struct {
        quint16 a, b, c, d;
        qint64 padTo;
        const char* text;
        const char* code;
        const char* label;
    } cases[] = {
        {9, 6, 0, 1, 0, "9.6.0.1", "0", "9.6"},
        {9, 6, 0, 0, 1667072, "9.6.0.0", "3", "9.6F"},
        {9, 6, 0, 0, 1667071, "9.6.0.0", "0", "9.6"},
        {9, 6, 0, 0, 1667073, "9.6.0.0", "0", "9.6"},
        {10, 30, 0, 0, 0, "10.30.0.0", "1", "10.3"},
        {10, 5, 0, 0, 0, "10.5.0.0", "2", "10.5"},
        {8, 9, 0, 0, 0, "8.9.0.0", "demo", "8,9"},
        {11, 0, 0, 0, 0, "11.0.0.0", "-", "previous"},
        {65535, 6, 0, 0, 0, "-1.6.0.0", "-", "previous"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString folder = gameFolder(QString("v%1-%2").arg(c.text).arg(c.padTo), c.a, c.b, c.c, c.d, c.padTo);
        Gta2Install g;
        g.gta2Folder = folder;
        // Set beforehand, this label shows which cases leave it alone: both unknown releases keep
        // "previous".
        g.versionLabel = "previous";
        detectGta2Version(g);
        // The folder is given without a trailing separator, and detection adds one to both the
        // folder and the path.
        EXPECT_EQ(g.gta2ExeDir, folder + sep);
        EXPECT_EQ(g.gta2ExePath, folder + sep + "gta2.exe");
        EXPECT_EQ(g.gta2VersionText, c.text);
        EXPECT_EQ(g.gta2Version, c.code);
        EXPECT_EQ(g.versionLabel, c.label);
    }
}

TEST_F(Gta2InstallTest, FolderEndingInASeparatorStillOpensTheExecutable)
{
    const QString folder = gameFolder("Game", 10, 5, 0, 0) + sep;
    const Gta2Install g = installedAt(folder);
    EXPECT_EQ(g.gta2ExePath, folder + sep + "gta2.exe"); // doubled on purpose
    EXPECT_EQ(g.gta2Version, "2");
}

#ifndef Q_OS_WIN // Windows' own file system ignores case already
TEST_F(Gta2InstallTest, ExecutableNameIsMatchedIgnoringCase)
{
    const QString folder = gameFolder("Copied", 10, 3, 0, 0);
    // After the rename only the upper-case file exists, so detection has to match the name
    // ignoring case.
    ASSERT_TRUE(QFile::rename(folder + sep + "gta2.exe", folder + sep + "GTA2.EXE"));
    const Gta2Install g = installedAt(folder + sep);
    // The path keeps the name as spelled on disk, after the separator passed in and the one
    // detection adds.
    EXPECT_EQ(g.gta2ExePath, folder + sep + sep + "GTA2.EXE");
    EXPECT_EQ(g.gta2Version, "1");
    // gta2ExeName stays in lower case whatever the file on disk is called.
    EXPECT_EQ(g.gta2ExeName, "gta2.exe");
}

#endif

TEST_F(Gta2InstallTest, MissingOrVersionlessExecutableChangesNothing)
{
    const QString versionless = emptyFolder("Versionless");
    pe_fixture::writeFile(versionless + sep + "gta2.exe", pe_fixture::executableWithoutVersion());
    const QString garbage = emptyFolder("Garbage");
    pe_fixture::writeFile(garbage + sep + "gta2.exe", QByteArray(5000, 'x'));
    // An empty folder, a gta2.exe without version data, a 5000-byte file of 'x' and a folder that
    // does not exist.
    for (const QString& folder : {emptyFolder("Empty"), versionless, garbage, root.filePath("does-not-exist")}) {
        // Each pass starts from a detected 10.5 install, so what survives a failed detection can
        // be seen.
        Gta2Install g = installedAt(gameFolder("Known", 10, 5, 0, 0) + sep);
        g.gta2Folder = folder + sep;
        detectGta2Version(g);
        // The path still moves to the new folder; only the version code, text and label keep their
        // old values.
        EXPECT_EQ(g.gta2ExePath, folder + sep + sep + "gta2.exe");
        EXPECT_EQ(g.gta2Version, "2") << folder.toStdString();
        EXPECT_EQ(g.gta2VersionText, "10.5.0.0");
        EXPECT_EQ(g.versionLabel, "10.5");
    }
}

#ifndef Q_OS_WIN
TEST_F(Gta2InstallTest, UnreadableExecutableRaisesAnErrorThatNamesIt)
{
    // Root reads files whatever their permissions unless it gives up that right.
    WithoutReadOverride asAnyUser;
    // With the override still in place a root run would read the file and the expected error would
    // never come.
    ASSERT_TRUE(asAnyUser.dropped());
    const QString folder = gameFolder("Locked", 10, 5, 0, 0);
    // Mode 0 removes every permission, so opening gta2.exe fails.
    ASSERT_EQ(chmod((folder + sep + "gta2.exe").toLocal8Bit().constData(), 0), 0);
    Gta2Install g;
    g.gta2Folder = folder + sep;
    try {
        detectGta2Version(g);
        FAIL() << "no error raised";
    } catch (const AppError& e) {
        // The description carries the folder, so the error points at the place it could not read.
        EXPECT_TRUE(e.description().contains(folder)) << e.description().toStdString();
    }

    // In the picker, the error ends the browse with the previous folder back in place.
    Gta2Install kept = installedAt(gameFolder("Kept", 9, 6, 0, 1) + sep);
    // A copy to compare the folder against once the picker has thrown.
    const Gta2Install before = kept;
    dialogs.folders = {folder};
    // The picker's only answer is the locked folder; the read error leaves browseForGta2Folder as
    // an exception instead of appearing as a message.
    EXPECT_THROW(browseForGta2Folder(kept, dialogs, nullptr, root.path()), AppError);
    EXPECT_EQ(kept.gta2Folder, before.gta2Folder);
    EXPECT_EQ(kept.versionLabel, "9.6");
}

#endif

// The whole loop: the demo, an unknown release, a folder without the game and a gta2.exe
// without version information are explained and the picker opens again where the user was;
// cancel brings the previous folder back.
TEST_F(Gta2InstallTest, BrowseExplainsRefusedFoldersAndCancelRestores)
{
    const QString previous = gameFolder("Current", 10, 5, 0, 0) + sep;
    Gta2Install g = installedAt(previous);
    const QString nothing = emptyFolder("Nothing");
    const QString versionless = emptyFolder("Versionless");
    pe_fixture::writeFile(versionless + sep + "gta2.exe", pe_fixture::executableWithoutVersion());
    // Answers in order: four folders that are refused, an empty string naming no folder, and
    // std::nullopt as the cancel that ends the loop.
    dialogs.folders = {gameFolder("Demo", 8, 9, 0, 0), gameFolder("Future", 11, 0, 0, 0), nothing, versionless,
                       QString(), std::nullopt};

    EXPECT_EQ(browseForGta2Folder(g, dialogs, nullptr, "/start/here"), FolderChoice::Cancelled);

    // Four refused folders give four messages; the empty answer adds none.
    ASSERT_EQ(dialogs.messages.size(), 4) << dialogs.messages.join('|').toStdString();
    EXPECT_EQ(dialogs.messages.at(0), "Nice try but the demo doesn't support multiplayer");
    EXPECT_EQ(dialogs.messages.at(1), "Version 11.0.0.0 is not a known GTA2 executable");
    EXPECT_TRUE(dialogs.messages.at(2).startsWith("There is no gta2.exe in " + nothing + ".")) << dialogs.messages.at(2).toStdString();
    EXPECT_TRUE(dialogs.messages.at(2).contains("the one that holds gta2.exe"));
    EXPECT_TRUE(dialogs.messages.at(3).contains(versionless)) << dialogs.messages.at(3).toStdString();
    EXPECT_TRUE(dialogs.messages.at(3).contains("no version information"));
    EXPECT_EQ(dialogs.titles, QStringList(4, "Skelmar"));
    // Six pickers, one for each queued answer, the cancel included.
    EXPECT_EQ(dialogs.pickerTitles, QStringList(6, "Where did you stash GTA2?"));
    // First where asked, then where the user last was; an empty answer names no folder.
    EXPECT_EQ(dialogs.pickerStarts, QStringList({"/start/here", root.filePath("Demo"), root.filePath("Future"), nothing,
                                                 versionless, versionless}));
    // Cancel puts back the folder the install had before the first pick.
    EXPECT_EQ(g.gta2Folder, previous);
    EXPECT_EQ(g.gta2Version, ""); // undetermined until the next detection
    EXPECT_EQ(g.versionLabel, "10.5");
    EXPECT_EQ(g.gta2VersionText, "10.5.0.0");

    // Detecting again on the restored folder brings back code "2".
    detectGta2Version(g);
    EXPECT_EQ(g.gta2Version, "2");
}

TEST_F(Gta2InstallTest, BrowseKeepsTheFirstSupportedFolderWithATrailingSeparator)
{
    const QString game = gameFolder("Game", 9, 6, 0, 0, 1667072);
    const QString withSeparator = gameFolder("Other", 10, 3, 0, 0) + sep;
    // A pick without a trailing separator is kept with one added, a pick with one is kept as it
    // is, and text after an embedded NUL is dropped.
    const struct {
        QString picked;
        QString kept;
        const char* code;
    } cases[] = {
        {game, game + sep, "3"},
        {withSeparator, withSeparator, "1"},
        {game + QChar(0) + "junk", game + sep, "3"}, // a path buffer cut at its first NUL
    };
    for (const auto& c : cases) {
        Gta2Install g;
        dialogs.messages.clear();
        // Each pass offers a folder without gta2.exe first, then the case's pick, then a folder
        // that must never be reached.
        dialogs.folders = {emptyFolder("Nothing"), c.picked, root.filePath("never asked")};
        EXPECT_EQ(browseForGta2Folder(g, dialogs, nullptr, root.path()), FolderChoice::Chosen);
        EXPECT_EQ(g.gta2Folder, c.kept);
        EXPECT_EQ(g.gta2Version, c.code);
        EXPECT_EQ(dialogs.messages.size(), 1) << "only the folder without gta2.exe";
        // One answer left in the queue shows the picker did not open a third time.
        EXPECT_EQ(dialogs.folders.size(), 1u); // stopped asking once a release was found
    }
}

TEST_F(Gta2InstallTest, ManagerIsFoundIgnoringCase)
{
    // Matches are the long name or the GTA2MA~1.EXE short name in any case, and the long name wins
    // when both are present; a name with a suffix after .exe or without .exe does not count.
    const struct {
        std::vector<const char*> files;
        const char* found; // "" for none
    } cases[] = {
        {{"GTA2 Manager.exe"}, "GTA2 Manager.exe"},
        {{"gta2 manager.EXE", "gta2.exe"}, "gta2 manager.EXE"},
        {{"GTA2MA~1.EXE"}, "GTA2MA~1.EXE"},
        {{"gta2ma~1.exe"}, "gta2ma~1.exe"},
        {{"GTA2MA~1.EXE", "GTA2 Manager.exe"}, "GTA2 Manager.exe"},
        {{"gta2.exe", "GTA2 Manager.exe.bak", "GTA2 Manager"}, ""},
        {{}, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString folder = emptyFolder(QString("case%1").arg(n++));
        for (const char* file : c.files)
            pe_fixture::writeFile(folder + sep + file, "x");
        // An empty found string means an empty result; otherwise the full path with the file's own
        // spelling.
        const QString expected = *c.found ? folder + sep + c.found : QString();
        EXPECT_EQ(findGta2ManagerExe(folder), expected) << n;
        // The same answer has to come with and without a trailing separator.
        EXPECT_EQ(findGta2ManagerExe(folder + sep), expected) << n;
    }

    const QString withFolder = emptyFolder("dironly");
    // A directory with the manager's name is not taken for the program.
    ASSERT_TRUE(QDir(withFolder).mkdir("GTA2 Manager.exe"));
    EXPECT_EQ(findGta2ManagerExe(withFolder), QString());
    EXPECT_EQ(findGta2ManagerExe(root.filePath("missing")), QString());
    EXPECT_EQ(findGta2ManagerExe(QString()), QString()); // not the current directory
}
