// Where the help text is looked for, what the user reads when it is nowhere, and reading it.
#include "help/HelpTextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Creates the parent folders first, so a test can write into nested paths such as share/skelmar
// that do not exist yet; it returns true only when the open succeeds and every byte is written.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}
} // namespace

// The cases trace the expected order: from "/src/build", "../share/skelmar" resolves to
// "/src/share/skelmar", which comes between the program folder and the configured one. When it
// resolves to the configured folder itself, that folder is listed once. Empty install folders
// leave only the program folder.
TEST(HelpTextFile, LooksBesideTheProgramThenInTheDataFolderSeenFromItThenInTheConfiguredOne)
{
    struct Case {
        const char* what;
        QString programFolder, fromProgram, installed;
        QStringList expected;
    };
    const Case cases[] = {
        {"a build tree", "/src/build", "../share/skelmar", "/usr/local/share/skelmar",
         {"/src/build", "/src/share/skelmar", "/usr/local/share/skelmar"}},
        {"installed where it was configured to go", "/usr/local/bin", "../share/skelmar", "/usr/local/share/skelmar",
         {"/usr/local/bin", "/usr/local/share/skelmar"}},
        {"a package in /usr from a build configured for /usr/local", "/usr/bin", "../share/skelmar",
         "/usr/local/share/skelmar", {"/usr/bin", "/usr/share/skelmar", "/usr/local/share/skelmar"}},
        {"a build without install folders", "/opt/x", "", "", {"/opt/x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helptext::candidateFolders(c.programFolder, c.fromProgram, c.installed), c.expected) << c.what;
}

TEST(HelpTextFile, TheFirstFolderHoldingTheTextWins)
{
    QTemporaryDir root;
    const QString program = root.filePath("bin"), data = root.filePath("share/skelmar");
    QDir().mkpath(program);
    const QStringList folders{program, data};
    // With the file in neither folder, find gives back an empty result.
    EXPECT_FALSE(helptext::find(folders));

    ASSERT_TRUE(writeFile(data + "/Skelmar.txt", "installed"));
    EXPECT_EQ(helptext::find(folders), data + "/Skelmar.txt");

    // Once both folders hold the file, the program folder wins because it comes first in the list.
    ASSERT_TRUE(writeFile(program + "/Skelmar.txt", "beside"));
    EXPECT_EQ(helptext::find(folders), program + "/Skelmar.txt");

    // A folder of that name is not the text.
    QTemporaryDir other;
    // Here the path exists but is a folder, so find must check that it is a file and not only that
    // the path exists.
    QDir().mkpath(other.filePath("Skelmar.txt"));
    EXPECT_FALSE(helptext::find({other.path()}));
}

TEST(HelpTextFile, TheMessageNamesEveryPathLookedFor)
{
    // One path reads "was not found". Several are joined with commas and a final "and", and take
    // "were".
    EXPECT_EQ(helptext::notFoundMessage({"/opt/skelmar"}), "/opt/skelmar/Skelmar.txt was not found");
    EXPECT_EQ(helptext::notFoundMessage({"/usr/bin", "/usr/share/skelmar", "/usr/local/share/skelmar"}),
              "/usr/bin/Skelmar.txt, /usr/share/skelmar/Skelmar.txt and /usr/local/share/skelmar/Skelmar.txt "
              "were not found");
}

TEST(HelpTextFile, ReadsTheTextAndRefusesWhatCannotBeIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Skelmar.txt");
    ASSERT_TRUE(writeFile(path, "Getting started\r\nNick: \xc3\xa9t\xc3\xa9\n"));
    QString error;
    // The bytes come back decoded as UTF-8, with CR LF and LF kept as they are.
    EXPECT_EQ(helptext::read(path, error), QString::fromUtf8("Getting started\r\nNick: \xc3\xa9t\xc3\xa9\n"));

    const QString missing = dir.filePath("gone.txt");
    EXPECT_FALSE(helptext::read(missing, error));
    // The error starts with "Cannot read " and the path, and a reason follows after the colon.
    EXPECT_TRUE(error.startsWith("Cannot read " + missing + ": ")) << error.toStdString();

    const QString huge = dir.filePath("huge.txt");
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 64 MiB file only has to be large for read to refuse it by its size.
    ASSERT_TRUE(f.resize(64 * 1024 * 1024)); // sparse: no disk is used
    f.close();
    error.clear();
    EXPECT_FALSE(helptext::read(huge, error));
    EXPECT_TRUE(error.contains("too long to be the help text")) << error.toStdString();
}
