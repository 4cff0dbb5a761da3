#pragma once
#include "gta2/Gta2Launcher.h"

#include <optional>

class DesktopNotifications;
class Dialogs;
class ForeignWindows;
class NameLookup;
class PingService;
class KeyGrab;
class ProgramRunner;

// The program's ways out to the system, made once in main() and handed down: nothing else
// reaches for a process-wide instance, and tests hand in their own.
struct Services {
    NameLookup& lookup;
    PingService& ping;
    Dialogs& dialogs;
    ForeignWindows& windows;
    ProgramRunner& runner;
    // Hosting and joining: the key grab behind the key blocker (nullptr: the system's own, made
    // by the window) and how GTA2 is started (unset: through the [gta2] runner of skelmar.ini).
    KeyGrab* keyGrab = nullptr;
    std::optional<Gta2LaunchSetup> gta2Launch;
    // The desktop's notification service for the alerts (nullptr: the desktop has none).
    DesktopNotifications* notifications = nullptr;
};
