#pragma once
#include "gta2/Gta2Launcher.h"
#include "platform/PortMapper.h"

#include <functional>
#include <memory>
#include <optional>

class Configuration;
class DesktopNotifications;
class Dialogs;
class ForeignWindows;
class KeyGrab;
class NameLookup;
class NotificationArea;
class PingService;
class ProgramRunner;
class RegistryStore;

// The program's ways out to the system, made once in main() and handed to the core: nothing
// reaches for a process-wide instance, and tests hand in their own.
struct CoreServices {
    NameLookup& lookup;
    PingService& ping;
    Dialogs& dialogs;
    ForeignWindows& windows;
    ProgramRunner& runner;
    // The registry (Windows) or the file store in the home: GTA2's values and the folder.
    RegistryStore& store;
    // skelmar.ini: the lobby's values, GTA2's runner, the sound device, the links.
    const Configuration& configuration;
    // The tray icon the alerts blink and speak through.
    NotificationArea& notificationArea;
    // The key grab behind the key blocker (nullptr: the system's own) and how GTA2 is started
    // (unset: through the [gta2] runner of skelmar.ini).
    KeyGrab* keyGrab = nullptr;
    std::optional<Gta2LaunchSetup> gta2Launch;
    // The desktop's notification service for the alerts (nullptr: the desktop has none).
    DesktopNotifications* notifications = nullptr;
    // The router's port mapper for hosting (unset: the system's own, by UPnP).
    std::function<std::unique_ptr<PortMapper>()> portMappers;
};
