#pragma once
#include "common/Configuration.h"

#include <QString>
#include <QStringList>

#include <utility>

// Starts a program detached, with an argument list (never a shell string) and a working
// folder.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Empty text on success, else what went wrong, as a sentence.
    virtual QString start(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;
};

// The program's own runner. Off Windows a Windows executable (".exe") runs through the
// configured runner (wine by default): runner, then the executable's path, then the arguments.
class DetachedProgramRunner final : public ProgramRunner {
public:
    explicit DetachedProgramRunner(Configuration configuration) : configuration_(std::move(configuration)) {}
    QString start(const QString& program, const QStringList& arguments, const QString& workingDir) override;

private:
    Configuration configuration_;
};
