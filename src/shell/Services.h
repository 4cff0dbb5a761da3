#pragma once

class Dialogs;
class ForeignWindows;
class NameLookup;
class PingService;
class ProgramRunner;

// The program's ways out to the system, made once in main() and handed down: nothing else
// reaches for a process-wide instance, and tests hand in their own.
struct Services {
    NameLookup& lookup;
    PingService& ping;
    Dialogs& dialogs;
    ForeignWindows& windows;
    ProgramRunner& runner;
};
