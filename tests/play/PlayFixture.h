#pragma once
// Hosting and joining against a lobby played by the test (the session fixture), with GTA2's
// windows answered from a list of open titles and GTA2 started through a runner script that
// notes each call in a file, so a test sees exactly what would have been started.
#include "session/SessionFixture.h"

#include "desktop/KeyBlocker.h"
#include "games/GameListModel.h"
#include "gta2/Gta2Launcher.h"
#include "platform/ForeignWindows.h"
#include "gta2/Gta2Access.h"
#include "play/HostIdentity.h"
#include "settings/FileRegistryStore.h"

#include <QDir>
#include <QFile>

namespace play_test {

// Open windows by title; what the controllers did to them.
class ScriptedWindows : public ForeignWindows {
public:
    QStringList open;
    QList<Id> raised;
    QList<Id> altC;
    Id find(const QString& title, bool) override
    {
        const qsizetype i = open.indexOf(title);
        return i < 0 ? 0 : Id(100 + i);
    }
    bool bringToFront(Id window) override
    {
        raised << window;
        return true;
    }
    bool sendAltC(Id window) override
    {
        altC << window;
        return true;
    }
};

class ScriptedKeyGrab : public KeyGrab {
public:
    bool grabbed = false;
    bool grab() override { return grabbed = true; }
    void release() override { grabbed = false; }
    bool isGrabbed() const override { return grabbed; }
    std::string problem() const override { return {}; }
};

// The installation as the window would answer for it.
class FakeGta2 : public Gta2Access {
public:
    bool usable = true;
    QString folderPath;
    QString code = QStringLiteral("2");
    QString text = QStringLiteral("10.5.0.0");
    QStringList writtenAddresses; // one entry per write ("" when hosting)
    int forgotten = 0;

    bool ensureGameForHosting() override { return usable; }
    bool ensureGameExecutable() override { return usable; }
    void detectRelease() override {}
    QString folder() const override { return folderPath; }
    QString releaseCode() const override { return code; }
    QString releaseText() const override { return text; }
    void forgetHostAddress() override { ++forgotten; }
    void writeNetworkSettings(const QString& joinAddress) override { writtenAddresses << joinAddress; }
};

class PlayTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_TRUE(work.isValid());
        gta2.folderPath = work.filePath(QStringLiteral("GTA2 folder"));
        ASSERT_TRUE(QDir().mkpath(gta2.folderPath));
        QFile exe(gta2.folderPath + QStringLiteral("/gta2.exe"));
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write("MZ");
        exe.close();
        writeRunner(true);
        QFile gamesRun(gamesRunFile());
        ASSERT_TRUE(gamesRun.open(QIODevice::WriteOnly));
        gamesRun.close();
        store = std::make_unique<FileRegistryStore>(work.filePath(QStringLiteral("registry.reg")));
        Gta2LaunchSetup setup;
        setup.runner = runnerPath();
        setup.importDeadlineMs = 20000;
        launcher = std::make_unique<Gta2Launcher>(*store, Configuration::ofHome(work.path()), setup);
        keys = std::make_unique<KeyBlocker>(grab, [this] { return disableKeysSetting; });
        games = std::make_unique<GameListModel>();
    }

    void TearDown() override
    {
        endGames();
        games.reset();
        keys.reset();
        launcher.reset();
        store.reset();
        SessionTest::TearDown();
    }

    QString runnerPath() const { return work.filePath(QStringLiteral("runner.sh")); }
    // While this file is there, every game the runner started keeps running.
    QString gamesRunFile() const { return work.filePath(QStringLiteral("games-run")); }
    void endGames() { QFile::remove(gamesRunFile()); }
    QString runnerLog() const { return work.filePath(QStringLiteral("runner.log")); }

    // A runner that notes its arguments and takes the import (or refuses it). The "game" it
    // runs lasts until the test ends it (endGames()) or ends itself.
    void writeRunner(bool importWorks)
    {
        QFile script(runnerPath());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\necho \"$*\" >> '" + runnerLog().toLocal8Bit() + "'\n");
        script.write(importWorks ? "" : "[ \"$1\" = reg ] && exit 1\n");
        script.write("[ \"$1\" = reg ] && exit 0\nwhile [ -e '" + gamesRunFile().toLocal8Bit() +
                     "' ]; do sleep 0.05; done\nexit 0\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The runner's calls so far: "reg import ..." and "<gta2.exe path> -n".
    QStringList runnerCalls() const
    {
        QFile log(runnerLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    bool gameStarted() const
    {
        for (const QString& call : runnerCalls())
            if (call.endsWith(QLatin1String("gta2.exe -n")))
                return true;
        return false;
    }

    // Logged in to the test's server, as "me" in #lobby.
    void logIn()
    {
        connectSession();
        serverSays({QStringLiteral(":irc.test 001 me :hi"), QStringLiteral(":irc.test 376 me :end"),
                    QStringLiteral(":irc.test 353 me = #lobby :me bob"), QStringLiteral(":irc.test 366 me #lobby :end")});
        sync();
        sentLines();
    }

    QTemporaryDir work;
    FakeGta2 gta2;
    ScriptedWindows windows;
    ScriptedKeyGrab grab;
    bool disableKeysSetting = true;
    std::unique_ptr<FileRegistryStore> store;
    std::unique_ptr<Gta2Launcher> launcher;
    std::unique_ptr<KeyBlocker> keys;
    std::unique_ptr<GameListModel> games;
};

inline QString cell(const GameListModel& model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

} // namespace play_test
