// cmake --install puts down a desktop program: the program, its help text where the program
// finds it, the icon theme's PNGs in every size and a valid menu entry.
#include "InstallFixture.h"
#include "help/HelpTextFile.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace installtest;

TEST(InstallTree, AnInstallIntoAPrefixHoldsEverythingADesktopNeeds)
{
    QTemporaryDir prefix;
    ASSERT_EQ(installInto(prefix.path()), QString());

    const QFileInfo program(prefix.filePath("bin/skelmar"));
    EXPECT_TRUE(program.isFile() && program.isExecutable());

    QFile installedHelp(prefix.filePath("share/skelmar/Skelmar.txt")), sourceHelp(SKELMAR_SOURCE_DIR "/data/Skelmar.txt");
    ASSERT_TRUE(installedHelp.open(QIODevice::ReadOnly) && sourceHelp.open(QIODevice::ReadOnly));
    EXPECT_EQ(installedHelp.readAll(), sourceHelp.readAll());

    for (int size : kIconSizes) {
        const QString icon = prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/skelmar.png").arg(size));
        EXPECT_EQ(pngSize(icon), qMakePair(quint32(size), quint32(size))) << icon.toStdString();
    }

    const QString entry = prefix.filePath("share/applications/skelmar.desktop");
    QByteArray said;
    EXPECT_EQ(runTool("desktop-file-validate", {entry}, &said), 0)
        << said.toStdString() << " (scripts/deps installs desktop-file-utils)";
    EXPECT_TRUE(said.trimmed().isEmpty()) << said.toStdString(); // not even a warning or a hint
    QFile text(entry);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray body = text.readAll();
    EXPECT_TRUE(body.contains("\nExec=skelmar\n")) << body.toStdString();
    EXPECT_TRUE(body.contains("\nIcon=skelmar\n")) << body.toStdString();
}

TEST(InstallTree, TheInstalledProgramFindsItsHelpTextWhereverThePrefixIs)
{
    QTemporaryDir prefix;
    ASSERT_EQ(installInto(prefix.path()), QString());
    // The program looks from its own folder; nothing beside it in bin/.
    EXPECT_EQ(helptext::find(helptext::candidateFolders(prefix.filePath("bin"))),
              prefix.filePath("share/skelmar/Skelmar.txt"));

    // Moved elsewhere as a whole (as a package puts it under /usr), it still finds it.
    QTemporaryDir moved;
    ASSERT_TRUE(QDir().rename(prefix.filePath("share"), moved.filePath("share")));
    ASSERT_TRUE(QDir().rename(prefix.filePath("bin"), moved.filePath("bin")));
    EXPECT_EQ(helptext::find(helptext::candidateFolders(moved.filePath("bin"))),
              moved.filePath("share/skelmar/Skelmar.txt"));

    QByteArray said;
    EXPECT_EQ(runTool(moved.filePath("bin/skelmar"), {"--version"}, &said), 0) << said.toStdString();
    EXPECT_TRUE(said.startsWith("Skelmar 1.21.0 (built ")) << said.toStdString();
}
