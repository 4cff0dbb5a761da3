#pragma once
#include <QString>
#include <QStringList>

// Starts a program detached, with an argument list (never a shell string) and a working
// folder. Off Windows a Windows executable (".exe") runs through the configured runner
// (wine by default): runner, then the executable's path, then the arguments.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Empty text on success, else what went wrong, as a sentence.
    virtual QString start(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;

    static ProgramRunner& current();
    static void install(ProgramRunner* r); // not owned; nullptr restores the real one
};
