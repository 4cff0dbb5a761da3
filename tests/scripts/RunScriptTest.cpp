// scripts/run: every run has its own home, --help and --version only ask the program, and a
// second player joins the lobby of the first run with --join. The player here is a stand-in
// program that writes down what it was given and ends when told to; the lobby is real.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace {
// A stand-in for Skelmar: writes down its home, its arguments, its skelmar.ini and its
// registry file (if it has one), then runs
// until a file named "stop" appears in its report folder.
const QByteArray kStandIn = "#!/bin/sh\n"
                            "r=$STANDIN_REPORT\n"
                            "mkdir -p \"$r\"\n"
                            "cp \"$SKELMAR_HOME/skelmar.ini\" \"$r/skelmar.ini\"\n"
                            "[ ! -e \"$SKELMAR_HOME/registry.reg\" ] || cp \"$SKELMAR_HOME/registry.reg\" \"$r/registry.reg\"\n"
                            "printf '%s\\n' \"$@\" > \"$r/args\"\n"
                            "printf '%s\\n' \"$SKELMAR_HOME\" > \"$r/home.partial\" && mv \"$r/home.partial\" \"$r/home\"\n"
                            "while [ ! -e \"$r/stop\" ]; do sleep 0.05; done\n";

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(standIn_, kStandIn, true));
        QDir().mkpath(runtime_);
        QDir().mkpath(tmp_);
        QFile::setPermissions(runtime_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        for (QProcess* run : runs_) {
            if (run->state() != QProcess::NotRunning) {
                run->terminate();
                run->waitForFinished(15000);
            }
            delete run;
        }
    }

    // Starts scripts/run with `args` and `program` in this test's world; `report` names the
    // stand-in's report folder.
    QProcess* start(const QStringList& args, const QString& report, const QString& program = {},
                    const QString& home = {})
    {
        auto* run = new QProcess;
        runs_ << run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SKELMAR_PROGRAM", program.isEmpty() ? standIn_ : program);
        env.insert("XDG_RUNTIME_DIR", runtime_);
        env.insert("TMPDIR", tmp_);
        env.insert("STANDIN_REPORT", dir_.filePath(report));
        if (home.isEmpty())
            env.remove("SKELMAR_HOME");
        else
            env.insert("SKELMAR_HOME", home);
        run->setProcessEnvironment(env);
        run->start(script("run"), args);
        return run;
    }
    QString reportFile(const QString& report, const QString& name) const { return dir_.filePath(report + "/" + name); }
    bool playerUp(const QString& report) const { return QFile::exists(reportFile(report, "home")); }
    void endPlayer(const QString& report) { ASSERT_TRUE(writeFile(reportFile(report, "stop"), "")); }
    QString lobbyFile() const { return runtime_ + "/skelmar-run/lobby.ini"; }

    QTemporaryDir dir_;
    QString standIn_ = dir_.filePath("skelmar-standin");
    QString runtime_ = dir_.filePath("runtime");
    QString tmp_ = dir_.filePath("tmp");
    QList<QProcess*> runs_;
};
} // namespace

TEST_F(RunScriptTest, HelpAndVersionAskTheProgramAloneAndLeaveNothingBehind)
{
    for (const QString& option : {QString("--help"), QString("--version")}) {
        QProcess* run = start({option}, "unused", QStringLiteral(SKELMAR_EXECUTABLE));
        ASSERT_TRUE(run->waitForFinished(120000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(run->readAllStandardOutput());
        EXPECT_TRUE(out.contains(option == "--help" ? "Usage: skelmar" : "Skelmar 1.21.0")) << out.toStdString();
        EXPECT_FALSE(out.contains("Skelmar lobby:")) << "a lobby was started";
    }
    EXPECT_TRUE(QDir(runtime_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(QDir(tmp_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(RunScriptTest, ASecondPlayerJoinsTheFirstRunsLobbyWhichStaysUntilBothHaveEnded)
{
    QProcess* first = start({"10.0.0.7"}, "first");
    ASSERT_TRUE(waitUntil([&] { return playerUp("first") || first->state() == QProcess::NotRunning; }, 120000))
        << first->readAllStandardError().toStdString();
    const QString firstIni = reportFile("first", "skelmar.ini");
    const quint16 ircPort = iniValue(firstIni, "lobby/port").toUShort();
    const QString direct = iniValue(firstIni, "bootstrap/direct");
    ASSERT_NE(ircPort, 0) << readFile(firstIni).toStdString();
    EXPECT_EQ(readFile(reportFile("first", "args")), "10.0.0.7\n"); // arguments go to the program
    ASSERT_TRUE(QFile::exists(lobbyFile()));

    QProcess* second = start({"--join"}, "second");
    ASSERT_TRUE(waitUntil([&] { return playerUp("second") || second->state() == QProcess::NotRunning; }, 120000))
        << second->readAllStandardError().toStdString();
    const QString secondIni = reportFile("second", "skelmar.ini");
    EXPECT_EQ(readFile(reportFile("second", "args")), "\n"); // --join is the script's, not the program's
    // Two homes, one lobby.
    const QString firstHome = readFile(reportFile("first", "home")).trimmed();
    const QString secondHome = readFile(reportFile("second", "home")).trimmed();
    EXPECT_NE(firstHome, secondHome);
    EXPECT_TRUE(firstHome.startsWith(tmp_)) << firstHome.toStdString();
    EXPECT_TRUE(secondHome.startsWith(tmp_)) << secondHome.toStdString();
    for (const char* key : {"bootstrap/direct", "bootstrap/proxy", "lobby/channel", "lobby/key", "lobby/host",
                            "lobby/port", "lobby/password"})
        EXPECT_EQ(iniValue(secondIni, key), iniValue(firstIni, key)) << key;
    // The first player keeps GTA2's default nick; the second gets one of its own, or the lobby
    // server would refuse it.
    EXPECT_FALSE(QFile::exists(reportFile("first", "registry.reg")));
    EXPECT_TRUE(readFile(reportFile("second", "registry.reg"))
                    .contains("[HKEY_LOCAL_MACHINE\\software\\dma design ltd\\gta2\\network]\r\n\"PlayerName\"=\"GTA2Guy2\""))
        << readFile(reportFile("second", "registry.reg")).toStdString();

    // What both homes point at is a lobby a player can really use.
    RawIrcClient player;
    ASSERT_TRUE(player.login(ircPort, "probe", iniValue(firstIni, "lobby/password").toUtf8()));
    player.say("JOIN #" + iniValue(firstIni, "lobby/channel").toUtf8() + " " + iniValue(firstIni, "lobby/key").toUtf8());
    EXPECT_TRUE(player.waitFor(" 366 probe ")) << player.received.toStdString();
    const quint16 httpPort = direct.section(':', 1).section('/', 0, 0).toUShort();
    EXPECT_TRUE(httpGet(httpPort, "/lobby/bootstrap.txt").startsWith("0"));
    player.say("QUIT");

    // The first player ends; the lobby stays for the one who joined.
    endPlayer("first");
    ASSERT_TRUE(waitUntil([&] { return first->peek(1 << 16).contains("stays up for the 1 player(s) who joined"); }))
        << first->readAllStandardOutput().toStdString();
    EXPECT_TRUE(accepts(ircPort));
    EXPECT_EQ(first->state(), QProcess::Running);

    // When the second ends too, everything goes: both runs, the lobby, the note where it was,
    // and both temporary homes.
    endPlayer("second");
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    EXPECT_FALSE(accepts(ircPort));
    EXPECT_FALSE(QFile::exists(lobbyFile()));
    EXPECT_TRUE(QDir(tmp_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << QDir(tmp_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
}

TEST_F(RunScriptTest, JoiningWithoutARunningLobbySaysWhatToDo)
{
    QProcess* run = start({"--join"}, "lonely");
    ASSERT_TRUE(run->waitForFinished(120000));
    EXPECT_NE(run->exitCode(), 0);
    EXPECT_TRUE(run->readAllStandardError().contains("start scripts/run (without --join) first"));
    EXPECT_FALSE(playerUp("lonely"));

    // A note left by a run that was killed outright names a lobby that is gone.
    ASSERT_TRUE(writeFile(lobbyFile(), "[lobby]\nport = 1\n[run]\nfolder = /nonexistent\npid = 999999999\n"));
    run = start({"--join"}, "lonely");
    ASSERT_TRUE(run->waitForFinished(120000));
    EXPECT_NE(run->exitCode(), 0);
    EXPECT_TRUE(run->readAllStandardError().contains("is gone")) << "stale note taken for a lobby";
    EXPECT_FALSE(playerUp("lonely"));
}

TEST_F(RunScriptTest, AKeptHomeGetsTheLobbyOnlyInAFileTheRunsWrite)
{
    // The user's own file: left byte for byte, and the run says so.
    const QString userHome = dir_.filePath("user-home");
    const QByteArray userIni = "; my own lobby\n[lobby]\nhost = irc.example.org ; the party's server\nport = 6668\n";
    ASSERT_TRUE(writeFile(userHome + "/skelmar.ini", userIni));
    QProcess* run = start({}, "user", {}, userHome);
    ASSERT_TRUE(waitUntil([&] { return playerUp("user") || run->state() == QProcess::NotRunning; }, 120000))
        << run->readAllStandardError().toStdString();
    endPlayer("user");
    ASSERT_TRUE(run->waitForFinished(30000));
    EXPECT_EQ(run->exitCode(), 0);
    EXPECT_EQ(readFile(userHome + "/skelmar.ini").toUtf8(), userIni);
    const QString said = QString::fromUtf8(run->readAllStandardError());
    EXPECT_TRUE(said.contains("is your own file and is left as it is")) << said.toStdString();
    EXPECT_TRUE(said.contains("port = ")) << "the lines for this run's lobby are shown: " << said.toStdString();

    // A kept home without a skelmar.ini gets one; the next run writes it again, for its lobby.
    const QString emptyHome = dir_.filePath("empty-home");
    quint16 ports[2] = {};
    for (int i = 0; i < 2; ++i) {
        const QString report = QString("kept%1").arg(i);
        run = start({}, report, {}, emptyHome);
        ASSERT_TRUE(waitUntil([&] { return playerUp(report) || run->state() == QProcess::NotRunning; }, 120000))
            << run->readAllStandardError().toStdString();
        ports[i] = iniValue(reportFile(report, "skelmar.ini"), "lobby/port").toUShort();
        EXPECT_NE(ports[i], 0) << readFile(reportFile(report, "skelmar.ini")).toStdString();
        EXPECT_TRUE(accepts(ports[i]));
        endPlayer(report);
        ASSERT_TRUE(run->waitForFinished(30000));
        EXPECT_EQ(run->exitCode(), 0);
    }
    EXPECT_TRUE(readFile(emptyHome + "/skelmar.ini").startsWith("; Written by scripts/run"));
    EXPECT_EQ(iniValue(emptyHome + "/skelmar.ini", "lobby/port").toUShort(), ports[1]);
}
