// How GTA2 is started through its runner, with a script standing in for Wine that notes how it
// was called: the import first, then the game in its folder; any failure on the way stops the
// launch with a message that says what to do. (Gta2LauncherWineTest runs the real thing.)
#include "Gta2LaunchFixture.h"
#include "settings/RegeditFormat.h"
#include "settings/RegistryTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace launch_test;

namespace {

// Answers as RUNNER_IMPORT says: ok, fail, hang, or vanish (import fine, then the runner is gone).
const char* const kRunnerScript = R"SH(#!/bin/sh
here=$(dirname "$0")
{
  echo call
  for a in "$@"; do printf 'arg %s\n' "$a"; done
  printf 'cwd %s\n' "$(pwd)"
} >> "$here/calls.log"
if [ "$1" = reg ]; then
  file=$(printf '%s' "$3" | sed -e 's/^Z://' -e 's/\\/\//g')
  cp "$file" "$here/imported.reg"
  case "$RUNNER_IMPORT" in
    fail) echo "reg: The file '$3' was not found."; exit 1 ;;
    hang) exec sleep 60 ;;
    vanish) rm -f "$0" ;;
  esac
fi
exit 0
)SH";

struct RunnerCall {
    QStringList arguments;
    QString workingFolder;
};

// Owns a temporary folder holding kRunnerScript as fake-wine; the script appends each call to
// calls.log and copies an imported file to imported.reg beside itself, and this class reads both
// back.
class ScriptedRunner {
public:
    ScriptedRunner()
    {
        QFile f(path());
        // Owner read, write and execute are set only after the open succeeds and at least one byte
        // is written.
        if (f.open(QIODevice::WriteOnly) && f.write(kRunnerScript) > 0)
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir_.filePath(QStringLiteral("fake-wine")); }

    QList<RunnerCall> calls() const
    {
        QFile f(dir_.filePath(QStringLiteral("calls.log")));
        QList<RunnerCall> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // Reads at most 1 MiB (1 << 20 bytes) of the log; a "call" line opens a record, and arg or
        // cwd lines before any call are skipped.
        for (const QString& line : QString::fromUtf8(f.read(1 << 20)).split(u'\n')) {
            if (line == u"call")
                out.append(RunnerCall());
            else if (!out.isEmpty() && line.startsWith(QStringLiteral("arg ")))
                out.last().arguments << line.mid(4);
            else if (!out.isEmpty() && line.startsWith(QStringLiteral("cwd ")))
                out.last().workingFolder = line.mid(4);
        }
        // The working folder comes last: a call without it is still being written.
        if (!out.isEmpty() && out.last().workingFolder.isEmpty())
            out.removeLast();
        return out;
    }
    QByteArray imported() const
    {
        QFile f(dir_.filePath(QStringLiteral("imported.reg")));
        // Empty until a "reg" call has run, since only that branch of the script copies a file.
        return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

// The setup runs the given runner, tells the script through RUNNER_IMPORT how to answer the import
// (ok, fail, hang or vanish) and limits the import to deadlineMs.
Gta2LaunchSetup setupWith(const QString& runner, const char* importAnswer, int deadlineMs = 30000)
{
    Gta2LaunchSetup setup;
    setup.runner = runner;
    setup.environment.insert(QStringLiteral("RUNNER_IMPORT"), QLatin1String(importAnswer));
    setup.importDeadlineMs = deadlineMs;
    return setup;
}

class Gta2LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile exe(folder + QStringLiteral("/GTA2.EXE")); // as a CD installation may spell it
        // Two bytes are enough here: with this file in place the launch goes on to the runner.
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly) && exe.write("MZ") == 2);
        writeForJoining(store, QStringLiteral("127.0.0.5"), QStringLiteral("bob"));
    }

    QTemporaryDir home;
    // The folder name holds blanks, which the game call later has to pass through unquoted.
    const QString folder = home.filePath(QStringLiteral("Program Files/Rockstar Games/GTA2 network"));
    FileRegistryStore store{home.filePath(QStringLiteral("registry.reg"))};
    // The configuration is read from the temporary home, where the last test writes skelmar.ini.
    const Configuration configuration = Configuration::ofHome(home.path());
    ScriptedRunner runner;
};

} // namespace

TEST_F(Gta2LauncherTest, ImportsTheStoredNetworkKeyThenStartsGta2InItsFolder)
{
    Gta2Launcher launcher(store, configuration, setupWith(runner.path(), "ok"));
    const Outcome outcome = launchAndWait(launcher, folder);
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.started) << outcome.message.toStdString();
    EXPECT_FALSE(launcher.isBusy());

    // The game runs on its own: its call is noted in its own time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runner.calls().size() == 2; }, 10000));
    const QList<RunnerCall> calls = runner.calls();
    ASSERT_EQ(calls.size(), 2);
    const QStringList import = calls[0].arguments;
    ASSERT_EQ(import.size(), 4) << import.join(u'|').toStdString();
    EXPECT_EQ(import[0], "reg");
    EXPECT_EQ(import[1], "import");
    // The launcher names the temporary file by its Wine drive-letter path, which the script turns
    // back into a Unix path to copy it.
    EXPECT_TRUE(import[2].startsWith(QStringLiteral("Z:\\"))) << import[2].toStdString();
    EXPECT_EQ(import[3], "/reg:32") << "GTA2 is a 32-bit program and reads the 32-bit view";
    // Dropping "Z:" and turning backslashes into slashes gives the Unix path: Z:\tmp\x.reg becomes
    // /tmp/x.reg.
    const QString importedFile = QString(import[2]).mid(2).replace(u'\\', u'/');
    EXPECT_FALSE(QFile::exists(importedFile)) << "the temporary file outlived the launch";

    // What was imported is the network key as the store holds it, value for value.
    RegistryTree imported;
    regedit::ParseError error;
    ASSERT_TRUE(regedit::parse(runner.imported(), imported, error)) << error.why.toStdString();
    const RegistryTree::Key* key = imported.find(hkey::LocalMachine, gta2net::kKey);
    ASSERT_NE(key, nullptr);
    QStringList names;
    ASSERT_EQ(store.valueNames(hkey::LocalMachine, gta2net::kKey, names), regstatus::Ok);
    // Equal counts plus a match for each stored name show that nothing was added or dropped.
    EXPECT_EQ(int(key->values().size()), names.size());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        RegData stored;
        ASSERT_EQ(store.queryValue(hkey::LocalMachine, gta2net::kKey, name, stored), regstatus::Ok);
        const RegistryTree::Value* value = key->value(name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->data.type, stored.type);
        // Compared as hex text, so a mismatch prints readable bytes.
        EXPECT_EQ(value->data.bytes.toHex(' ').toStdString(), stored.bytes.toHex(' ').toStdString());
    }

    // Then the game, from an argument list: blanks in the folder need no quoting.
    EXPECT_EQ(calls[1].arguments, QStringList({folder + QStringLiteral("/GTA2.EXE"), QStringLiteral("-n")}));
    // The game runs with its own folder as the working directory.
    EXPECT_EQ(calls[1].workingFolder, folder);
}

TEST_F(Gta2LauncherTest, AFailureOnTheWayStartsNothingAndSaysWhatToDo)
{
    // Each case names the runner path, the script's import answer, the import deadline, whether
    // the launched folder holds the game, the expected failure, fragments the message must contain
    // and the number of runner calls.
    struct Case {
        const char* what;
        QString runner;
        const char* importAnswer;
        int deadlineMs;
        bool withGame;
        Gta2Launcher::Failure failure;
        QStringList said;
        int runnerCalls;
    };
    const QList<Case> cases = {
        {"the import fails", runner.path(), "fail", 30000, true, Gta2Launcher::Failure::ImportFailed,
         {"reg import\" ended with exit code 1", "was not found", "runner under [gta2]"}, 1},
        {"the runner is not installed", "/nonexistent/wine", "ok", 30000, true, Gta2Launcher::Failure::ImportFailed,
         {"\"/nonexistent/wine\" that runs it could not be started", "Install Wine"}, 0},
        {"the import hangs", runner.path(), "hang", 300, true, Gta2Launcher::Failure::ImportFailed,
         {"took more than 0.3 seconds", "try again"}, 1},
        {"the folder has no gta2.exe", runner.path(), "ok", 30000, false, Gta2Launcher::Failure::NoGame,
         {"there is no gta2.exe in", "Tools → GTA2 folder"}, 0},
        {"the runner is gone when the game starts", runner.path(), "vanish", 30000, true,
         Gta2Launcher::Failure::StartFailed, {"that runs it could not be started", "Install Wine"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedRunner fresh; // the vanishing one is gone afterwards
        // Cases naming the shared runner use the fresh one instead; the path that does not exist
        // is kept as given.
        const QString runnerPath = c.runner == runner.path() ? fresh.path() : c.runner;
        Gta2Launcher launcher(store, configuration, setupWith(runnerPath, c.importAnswer, c.deadlineMs));
        // The home folder has no gta2.exe, which gives NoGame before any runner call.
        const Outcome outcome = launchAndWait(launcher, c.withGame ? folder : home.path(), 60000);
        ASSERT_TRUE(outcome.finished);
        ASSERT_TRUE(outcome.failure.has_value());
        EXPECT_EQ(*outcome.failure, c.failure);
        for (const QString& part : c.said)
            EXPECT_TRUE(outcome.message.contains(part)) << "\"" << part.toStdString() << "\" not in: " << outcome.message.toStdString();
        const QList<RunnerCall> calls = fresh.calls();
        // The missing runner and the missing game make no call; the other cases stop after the
        // import, and in the vanish case the script deletes itself during that call.
        EXPECT_EQ(calls.size(), c.runnerCalls);
        // A call with the game's -n argument would mean the game started although the launch
        // failed.
        for (const RunnerCall& call : calls)
            EXPECT_FALSE(call.arguments.contains(QStringLiteral("-n"))) << "GTA2 was started on stale settings";
    }
}

TEST_F(Gta2LauncherTest, OneLaunchAtATime)
{
    // "hang" keeps the import asleep for 60 seconds against a 1000 ms deadline, so the launch
    // stays busy for about a second and then fails.
    Gta2Launcher launcher(store, configuration, setupWith(runner.path(), "hang", 1000));
    QSignalSpy failed(&launcher, &Gta2Launcher::failed);
    ASSERT_TRUE(launcher.launch(folder));
    EXPECT_TRUE(launcher.isBusy());
    // A second launch during the import is refused and makes no runner call.
    EXPECT_FALSE(launcher.launch(folder)) << "a second launch while the first imports";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 30000));
    EXPECT_FALSE(launcher.isBusy());
    // Only the import call was made; the timed-out import led to no game call.
    EXPECT_EQ(runner.calls().size(), 1);
    EXPECT_TRUE(launcher.launch(folder)) << "the next one after the outcome";
}

// Hosting and joining share one launcher: each hears the outcome of its own launch only, and
// one that went away hears nothing while the signals still tell everyone else.
TEST_F(Gta2LauncherTest, OnlyTheAskerHearsItsOutcome)
{
    Gta2Launcher launcher(store, configuration, setupWith(runner.path(), "ok"));
    QObject host;
    QObject joiner;
    QStringList heard;
    // Makes a callback for one asker that records "<who> started" or "<who> failed", depending on
    // whether a failure was passed.
    const auto hear = [&](const char* who) {
        return [&heard, who](std::optional<Gta2Launcher::Failure> failure, const QString&) {
            heard << QString::fromLatin1(who) + (failure ? QStringLiteral(" failed") : QStringLiteral(" started"));
        };
    };
    QSignalSpy started(&launcher, &Gta2Launcher::started);

    ASSERT_TRUE(launcher.launch(folder, &host, hear("host")));
    // isBusyFor is true only for the asker of the launch under way.
    EXPECT_TRUE(launcher.isBusyFor(&host));
    EXPECT_FALSE(launcher.isBusyFor(&joiner));
    EXPECT_FALSE(launcher.launch(folder, &joiner, hear("joiner"))) << "one launch at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 1; }, 30000));
    EXPECT_EQ(heard, QStringList{"host started"});
    EXPECT_FALSE(launcher.isBusyFor(&host));

    {
        QObject gone;
        // gone is destroyed at the end of this block, before its launch's outcome arrives.
        ASSERT_TRUE(launcher.launch(folder, &gone, hear("gone")));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == 2; }, 30000));
    // The started signal fired a second time, but gone's callback never ran.
    EXPECT_EQ(heard, QStringList{"host started"}) << "an asker that went away is not called";

    // Without GTA2.EXE the next launch fails, and only the joiner hears of it.
    QFile::remove(folder + QStringLiteral("/GTA2.EXE"));
    QSignalSpy failed(&launcher, &Gta2Launcher::failed);
    ASSERT_TRUE(launcher.launch(folder, &joiner, hear("joiner")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 30000));
    EXPECT_EQ(heard, QStringList({"host started", "joiner failed"}));
}

TEST_F(Gta2LauncherTest, TheRunnerIsReadFromTheConfigurationAtEachLaunch)
{
    // Rewrites skelmar.ini from empty with a [gta2] runner entry.
    const auto configure = [&](const QString& runnerPath) {
        QFile ini(home.filePath(QStringLiteral("skelmar.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[gta2]\nrunner = \"" + runnerPath.toUtf8() + "\"\n");
    };

    // setup.runner is left unset, so the runner can only come from skelmar.ini.
    Gta2LaunchSetup setup;
    setup.environment.insert(QStringLiteral("RUNNER_IMPORT"), QStringLiteral("ok"));
    Gta2Launcher launcher(store, configuration, setup);
    configure(runner.path());
    EXPECT_TRUE(launchAndWait(launcher, folder).started);
    // The game's call, the second, is waited for before the configuration changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runner.calls().size() == 2; }, 10000));

    configure(QStringLiteral("/nonexistent/wine-staging"));
    const Outcome outcome = launchAndWait(launcher, folder);
    // The second launch fails naming the newly configured runner, so the file was read again
    // instead of kept from the first launch.
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("/nonexistent/wine-staging"))) << outcome.message.toStdString();
}
