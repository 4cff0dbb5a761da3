// F1 and the help item: the help text goes to the desktop's text viewer when one is set up,
// else into the program's own viewer. The desktop is a real one: xdg-mime, asked with the
// XDG folders pointed at a temporary desktop made by each test.
#include "help/DesktopTextViewer.h"
#include "help/HelpOpener.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Creates the parent folders, then fails if the file cannot be opened or not every byte was
// written; executable adds the owner's execute bit after closing.
bool writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return false;
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

// A desktop of its own: config and data folders, a help text, and a text viewer that writes
// down what it was asked to show.
class HelpOpenerTest : public ::testing::Test {
protected:
    // Fails first if xdg-mime is absent, since every test asks it. The desktop-naming variables
    // are saved and cleared so the host's session does not steer xdg-mime, and the four XDG
    // folders are pointed into the test's own temporary folder.
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable("xdg-mime").isEmpty())
            << "xdg-mime is not installed (scripts/deps installs xdg-utils)";
        for (const char* name : kDesktopVariables) {
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", dir_.filePath("etc-xdg").toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", dir_.filePath("usr-share").toLocal8Bit());
        helpFolder_ = dir_.filePath("share/skelmar");
        ASSERT_TRUE(writeFile(helpFolder_ + "/Skelmar.txt", "Getting started\n"));
        // The viewer writes its arguments one per line to a .tmp file and renames it to .shown
        // only when done, so shown() never reads a half-written file.
        ASSERT_TRUE(writeFile(viewer_, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.shown\"\n", true));
    }
    // Variables set before the test get their value back; ones that were not set are removed
    // again, including the XDG ones SetUp added.
    void TearDown() override
    {
        for (const auto& [name, value, wasSet] : saved_)
            wasSet ? qputenv(name, value) : qunsetenv(name);
    }

    // Names id as the default handler for text/plain in mimeapps.list under XDG_CONFIG_HOME,
    // replacing any earlier default.
    void setDefault(const QString& id)
    {
        ASSERT_TRUE(writeFile(dir_.filePath("config/mimeapps.list"),
                              ("[Default Applications]\ntext/plain=" + id + "\n").toUtf8()));
    }
    // Writes a .desktop file under XDG_DATA_HOME/applications; the body gives Exec and any other
    // keys on top of Type and Name.
    void addEntry(const QString& relativePath, const QString& body)
    {
        ASSERT_TRUE(writeFile(dir_.filePath("data/applications/") + relativePath,
                              ("[Desktop Entry]\nType=Application\nName=Viewer\n" + body).toUtf8()));
    }
    // What the viewer was asked to show (it writes its words and renames the file when done).
    QString shown() const
    {
        QFile f(viewer_ + ".shown");
        // Polls every 20 ms for up to 10 s, since the viewer runs detached; on time-out the file
        // cannot be opened and the result is empty.
        for (QDeadlineTimer deadline(10000); !f.exists() && !deadline.hasExpired();)
            QThread::msleep(20);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    // The real lookup and the real start, counting the starts.
    HelpOpener opener(QStringList folders = {})
    {
        // By default the first folder, bin, holds no Skelmar.txt, so the opener has to move on to
        // the second.
        if (folders.isEmpty())
            folders = {dir_.filePath("bin"), helpFolder_};
        // The lookup is the real desktop one; each start is counted before startDetached runs, so
        // starts_ counts attempts whether or not they succeed.
        return HelpOpener(folders, desktoptextviewer::commandFor, [this](const CommandLine& command) {
            ++starts_;
            return startDetached(command);
        });
    }

    static constexpr const char* kDesktopVariables[] = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                                        "GNOME_DESKTOP_SESSION_ID", "XDG_CONFIG_HOME",
                                                        "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved_;
    int starts_ = 0;
    QTemporaryDir dir_;
    QString helpFolder_;
    // Initialized from dir_, which works because dir_ is declared above and so constructed first.
    QString viewer_ = dir_.filePath("viewer.sh");
};
} // namespace

TEST_F(HelpOpenerTest, TheDesktopsTextViewerShowsTheHelpText)
{
    setDefault("my-viewer.desktop");
    addEntry("my-viewer.desktop", "Exec=" + viewer_ + " --read-only %f\n");

    const HelpOpener::Outcome outcome = opener().open();
    EXPECT_EQ(outcome.helpFile, helpFolder_ + "/Skelmar.txt");
    EXPECT_FALSE(outcome.showBuiltIn);
    EXPECT_TRUE(outcome.chatLine.isEmpty()) << outcome.chatLine.toStdString();
    // Each argument is a line of its own: the option kept from the Exec line, then the help file
    // in place of %f.
    EXPECT_EQ(shown(), "--read-only\n" + helpFolder_ + "/Skelmar.txt");
}

TEST_F(HelpOpenerTest, AViewerFiledInASubfolderIsFoundByItsId)
{
    setDefault("vendor-viewer.desktop");
    // The id vendor-viewer.desktop names applications/vendor/viewer.desktop: the subfolder's
    // separator becomes a dash in the id.
    addEntry("vendor/viewer.desktop", "Exec=" + viewer_ + " %U\n");
    EXPECT_FALSE(opener().open().showBuiltIn);
    EXPECT_EQ(shown(), helpFolder_ + "/Skelmar.txt");
}

TEST_F(HelpOpenerTest, WithoutAViewerThatCanRunHereTheProgramShowsTheTextItself)
{
    struct Case {
        const char* what;
        QString defaultId; // empty: the desktop names no handler for text
        QString entryBody; // empty: no such .desktop file
    };
    const Case cases[] = {
        {"no handler for text", "", ""},
        {"a handler whose .desktop file is gone", "gone.desktop", ""},
        {"a handler that needs a terminal", "vim.desktop", "Exec=" + viewer_ + " %f\nTerminal=true\n"},
        {"a handler that is not installed", "missing.desktop", "Exec=/nonexistent/viewer %f\n"},
        {"a handler whose TryExec is not installed", "try.desktop",
         "Exec=" + viewer_ + " %f\nTryExec=/nonexistent/viewer\n"},
        {"a handler marked hidden", "hidden.desktop", "Exec=" + viewer_ + " %f\nHidden=true\n"},
        {"a handler with a broken Exec line", "broken.desktop", "Exec=\"" + viewer_ + " %f\n"},
        {"an id that reaches outside the applications folder", "../escape.desktop", ""},
    };
    // Put one level above applications, outside the folder the loop clears, so the last case would
    // find a runnable entry if the id were followed out of it.
    ASSERT_TRUE(writeFile(dir_.filePath("data/escape.desktop"),
                          ("[Desktop Entry]\nType=Application\nExec=" + viewer_ + " %f\n").toUtf8()));
    for (const Case& c : cases) {
        // Each case starts with no default and no entries, so one case's files cannot satisfy the
        // next.
        QFile::remove(dir_.filePath("config/mimeapps.list"));
        QDir(dir_.filePath("data/applications")).removeRecursively();
        if (!c.defaultId.isEmpty())
            setDefault(c.defaultId);
        if (!c.entryBody.isEmpty())
            addEntry(c.defaultId, c.entryBody);

        const HelpOpener::Outcome outcome = opener().open();
        EXPECT_TRUE(outcome.showBuiltIn) << c.what;
        EXPECT_EQ(outcome.builtInText, "Getting started\n") << c.what;
        EXPECT_TRUE(outcome.chatLine.isEmpty()) << c.what << ": " << outcome.chatLine.toStdString();
    }
    // No case may even try to start a program.
    EXPECT_EQ(starts_, 0);
}

TEST_F(HelpOpenerTest, AViewerThatFailsToStartIsReportedAndTheTextStillShows)
{
    // Executable, but the system cannot run it: its interpreter does not exist.
    const QString broken = dir_.filePath("broken-viewer");
    // The file exists and is executable, so the lookup accepts it; only the start itself fails.
    ASSERT_TRUE(writeFile(broken, "#!/nonexistent/interpreter\n", true));
    setDefault("broken.desktop");
    addEntry("broken.desktop", "Exec=" + broken + " %f\n");

    const HelpOpener::Outcome outcome = opener().open();
    // A failed start both sets report with a chat line and falls back to the built-in text.
    EXPECT_TRUE(outcome.report);
    EXPECT_TRUE(outcome.chatLine.startsWith("notepad or skelmar.txt not found: Could not start broken-viewer: "))
        << outcome.chatLine.toStdString();
    EXPECT_TRUE(outcome.showBuiltIn);
    EXPECT_EQ(outcome.builtInText, "Getting started\n");
}

TEST_F(HelpOpenerTest, AMissingHelpTextIsReportedWithEveryPathAndNothingStarts)
{
    setDefault("my-viewer.desktop");
    addEntry("my-viewer.desktop", "Exec=" + viewer_ + " %f\n");
    const QStringList folders{dir_.filePath("bin"), dir_.filePath("nowhere/skelmar")};

    const HelpOpener::Outcome outcome = opener(folders).open();
    // Every folder tried is listed, joined with " and ".
    EXPECT_EQ(outcome.chatLine, dir_.filePath("bin") + "/Skelmar.txt and " + dir_.filePath("nowhere/skelmar") +
                                    "/Skelmar.txt were not found");
    EXPECT_FALSE(outcome.report);
    EXPECT_FALSE(outcome.showBuiltIn);
    EXPECT_TRUE(outcome.helpFile.isEmpty());
    // With no help file there is nothing to open, so the viewer is never started and no built-in
    // text is offered.
    EXPECT_EQ(starts_, 0);
}
