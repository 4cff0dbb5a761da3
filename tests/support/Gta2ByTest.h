#pragma once
// GTA2 as the tests stand in for it without Wine: a runner script that notes how it was called
// (and takes the registry import as Wine would), and GTA2's windows as the test opens them.
#include "gta2/Gta2Launcher.h"
#include "platform/ForeignWindows.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// GTA2's windows: open while the test lists their titles.
class Gta2WindowsByTest : public ForeignWindows {
public:
    QStringList open;
    Id find(const QString& title, bool) override { return open.contains(title) ? Id(7) : 0; }
    bool bringToFront(Id) override { return true; }
    bool sendAltC(Id) override { return true; }
};

// A runner in `dir` that writes each call's arguments as a line of dir/runner.log and
// succeeds. Empty when the script cannot be written.
inline std::optional<Gta2LaunchSetup> recordingGta2Runner(const QDir& dir)
{
    QFile script(dir.filePath(QStringLiteral("runner.sh")));
    if (!script.open(QIODevice::WriteOnly))
        return std::nullopt;
    script.write("#!/bin/sh\necho \"$*\" >> '" + dir.filePath(QStringLiteral("runner.log")).toLocal8Bit() + "'\nexit 0\n");
    script.close();
    if (!script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return std::nullopt;
    Gta2LaunchSetup setup;
    setup.runner = script.fileName();
    return setup;
}

// What the runner in `dir` was called with so far, a line a call.
inline QString recordedGta2RunnerCalls(const QDir& dir)
{
    QFile log(dir.filePath(QStringLiteral("runner.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}
