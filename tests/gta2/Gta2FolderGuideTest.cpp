// What a user without a known GTA2 folder is told, and where the folder picker opens.
#include "gta2/Gta2FolderGuide.h"
#include "support/PeFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Gta2FolderGuide, CaptionsLoseTheirAccessKeyMarks)
{
    // A single & is dropped, a doubled one stands for a literal &, and a & with nothing after it
    // vanishes.
    EXPECT_EQ(plainCaption("&Tools"), "Tools");
    EXPECT_EQ(plainCaption("&GTA2 folder"), "GTA2 folder");
    EXPECT_EQ(plainCaption("Fish && Chips"), "Fish & Chips");
    EXPECT_EQ(plainCaption("trailing&"), "trailing");
    // Both captions are cleaned the same way and joined with " > ".
    EXPECT_EQ(menuPath("&Tools", "&GTA2 folder"), "Tools > GTA2 folder");
}

TEST(Gta2FolderGuide, AStartWithoutAFolderSaysWhatToDoInTwoLines)
{
    // A default-constructed install has no folder, and that is what brings the advice.
    Gta2Install unknown;
    const QStringList advice = firstStartAdvice(unknown, "Tools > GTA2 folder", "&Connect to Skelmar server");
    ASSERT_EQ(advice.size(), 2);
    EXPECT_TRUE(advice.at(0).contains("Tools > GTA2 folder")) << advice.at(0).toStdString();
    EXPECT_TRUE(advice.at(0).contains("gta2.exe"));
    EXPECT_TRUE(advice.at(1).contains("Connect to Skelmar server")) << advice.at(1).toStdString();
    // The connect caption passes through the same cleaning, so its access-key mark does not reach
    // the second line.
    EXPECT_FALSE(advice.at(1).contains('&'));

    Gta2Install known;
    known.gta2Folder = "/games/gta2/";
    // Once a folder is set, no advice is given at all.
    EXPECT_TRUE(firstStartAdvice(known, "Tools > GTA2 folder", "Connect").isEmpty());
}

TEST(Gta2FolderGuide, AfterACancelOnlyAFolderThatCanPlayOnlineNeedsNoNote)
{
    QTemporaryDir root;
    const auto folderWith = [&](const QString& name, quint16 major, quint16 minor) {
        const QString folder = root.filePath(name);
        QDir().mkpath(folder);
        // A major version of 0 writes no executable, which leaves the folder empty.
        if (major)
            makeGta2Exe(folder, major, minor, 0, 0);
        return folder + QDir::separator();
    };
    // No folder, an empty folder, the 8.9 demo, an unknown 11.0 release and a folder that does not
    // exist all get a note; only the 10.5 release gets none.
    const struct {
        QString folder;
        bool note;
    } cases[] = {
        {QString(), true},
        {folderWith("Empty", 0, 0), true},
        {folderWith("Demo", 8, 9), true},
        {folderWith("Future", 11, 0), true},
        {root.filePath("gone") + QDir::separator(), true},
        {folderWith("Game", 10, 5), false},
    };
    for (const auto& c : cases) {
        Gta2Install g;
        g.gta2Folder = c.folder;
        const std::optional<QString> note = folderNeededNote(g, "Tools > GTA2 folder");
        EXPECT_EQ(note.has_value(), c.note) << c.folder.toStdString();
        if (note) {
            EXPECT_TRUE(note->startsWith("Connect needs the GTA2 folder")) << note->toStdString();
            EXPECT_TRUE(note->contains("Tools > GTA2 folder"));
        }
        // The note comes from the folder alone: gta2Version stays empty instead of being filled by
        // a detection.
        EXPECT_EQ(g.gta2Version, "") << "the window's state is left alone";
    }
}

#ifndef Q_OS_WIN
// The picker opens in the Wine prefix's Program Files, or the home folder, never at "/".
TEST(Gta2FolderGuide, ThePickerOpensWhereGta2UsuallyIs)
{
    QTemporaryDir root;
    const QString home = root.filePath("home");
    QDir().mkpath(home + "/.wine/drive_c/Program Files");
    const QString custom = root.filePath("custom-prefix");
    QDir().mkpath(custom + "/drive_c/program files"); // Windows names ignore case
    const QString game = root.filePath("Game");
    QDir().mkpath(game);

    // HOME and WINEPREFIX are process-wide, so they are saved here and put back at the end for the
    // tests that run after this one.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedPrefix = qgetenv("WINEPREFIX");
    qputenv("HOME", home.toLocal8Bit());
    qunsetenv("WINEPREFIX");
    // With WINEPREFIX unset, the default prefix under HOME is where the picker opens.
    EXPECT_EQ(gta2PickerStartFolder(QString(), home), home + "/.wine/drive_c/Program Files");
    EXPECT_EQ(gta2PickerStartFolder(game + "/", home), game) << "a folder that exists comes first";
    // A given folder that does not exist is passed over as if none had been given.
    EXPECT_EQ(gta2PickerStartFolder(root.filePath("gone"), home), home + "/.wine/drive_c/Program Files");

    qputenv("WINEPREFIX", custom.toLocal8Bit());
    // A WINEPREFIX that exists takes the place of the prefix under HOME, and its Program Files is
    // found in lower case.
    EXPECT_EQ(gta2PickerStartFolder(QString(), home), custom + "/drive_c/program files");

    qputenv("WINEPREFIX", root.filePath("no-such-prefix").toLocal8Bit());
    // A WINEPREFIX that does not exist leads to the home folder, not to the prefix under HOME,
    // even though that one exists here.
    EXPECT_EQ(gta2PickerStartFolder(QString(), home), home) << "no Wine: the home folder";
    EXPECT_NE(gta2PickerStartFolder(QString(), home), "/");

    qputenv("HOME", savedHome);
    // An unset variable reads back as a null array, unlike one set to empty, so this branch leaves
    // the environment as it was found.
    if (savedPrefix.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", savedPrefix);
}
#endif
