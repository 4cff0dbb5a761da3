#pragma once
#include "discovery/ThreadedNameLookup.h"
#include "ping/PingService.h"
#include "platform/ForeignWindows.h"
#include "settings/RegistryStore.h"
#include "settings/Settings.h"
#include "core/SkelmarCore.h"
#include "games/GameListModel.h"
#include "gta2/Gta2Installation.h"
#include "shell/AppIcon.h"
#include "shell/frmSkelmar.h"
#include "ui/SystemNotificationArea.h"
#include "support/MemoryRegistryStore.h"
#include "support/RecordingRunner.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <deque>
#include <memory>

// A main window started in a fresh home, over an in-memory registry, with scripted dialogs and
// a runner that records what it would start; names are looked up and hosts pinged for real
// unless a test puts other services in. Ending the process is replaced by a flag so the test
// lives on.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("SKELMAR_HOME", home.path().toLocal8Bit());
        memory = std::make_unique<MemoryRegistryStore>();
        store = memory.get();
        settings = std::make_unique<Settings>(*store);
    }

    void TearDown() override
    {
        window.reset();
        core.reset();
        settings.reset();
        qunsetenv("SKELMAR_HOME");
    }

    frmSkelmar& start(const QString& commandLine = QString())
    {
        window.reset(); // a second start in one test: the old window goes before its core
        core = std::make_unique<SkelmarCore>(*settings, services());
        window = std::make_unique<frmSkelmar>(*core);
        window->endProcess = [this] { ++processEnds; };
        window->Form_Load(commandLine);
        return *window;
    }

    void putSetting(const QString& name, const QString& text)
    {
        store->putText(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), name, text);
    }
    void putGta2(const QString& name, const QString& text)
    {
        store->putText(hkey::LocalMachine, QStringLiteral("software\\dma design ltd\\gta2\\network"), name, text);
    }

    QTemporaryDir home;
    // The home's skelmar.ini (setIni writes it), as main hands it to the core.
    const Configuration configuration = Configuration::ofHome(home.path());
    // The services of one copy of the program; each copy has a tray icon of its own.
    CoreServices services()
    {
        trayAreas.push_back(std::make_unique<SystemNotificationArea>(appIcon(), QIcon(appIconAlternatePixmap(32))));
        return CoreServices{*lookup,         *ping,   dialogs,    *windows,      runner, programStore ? *programStore : *store,
                            configuration,   *trayAreas.back(), nullptr, gta2Launch, notifications, {}};
    }
    std::deque<std::unique_ptr<SystemNotificationArea>> trayAreas;
    // Where the alerts' desktop messages go (nullptr: the desktop has no notification service).
    DesktopNotifications* notifications = nullptr;
    // How the window starts GTA2 (unset: the configured runner).
    std::optional<Gta2LaunchSetup> gta2Launch;

    // Chat lines without time stamps, so that tests can compare them.
    void noTimeStamps() { settings->setCheck(Settings::Check::TimeStamps, 0); }
    // A GTA2 folder already chosen: the chat view starts empty instead of with the first
    // start's advice. Call before start().
    void knownGta2Folder() { putSetting("GTA2folder", home.filePath("gta2")); }

    std::unique_ptr<MemoryRegistryStore> memory;
    MemoryRegistryStore* store = nullptr;
    // The store the program keeps GTA2's values in, when not the in-memory one.
    RegistryStore* programStore = nullptr;
    std::unique_ptr<Settings> settings;
    ThreadedNameLookup realLookup;
    SystemPingService realPings;
    NameLookup* lookup = &realLookup;
    PingService* ping = &realPings;
    ScriptedDialogs dialogs;
    std::unique_ptr<ForeignWindows> windows = makeNativeForeignWindows();
    RecordingRunner runner;
    std::unique_ptr<SkelmarCore> core;
    std::unique_ptr<frmSkelmar> window;
    int processEnds = 0;
};
