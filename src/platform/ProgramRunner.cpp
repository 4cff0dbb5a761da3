/*
 * Starts a program detached and returns empty text or an error sentence. On Windows it goes
 * through process_win32::startDetached with native separators and a normal window. Elsewhere it
 * uses QProcess, and a ".exe" is handed to configuration_.gta2Runner().
 */
#include "ProgramRunner.h"


#include <QFileInfo>
#include <QProcess>

#ifdef _WIN32
#include "win32/ProcessStartWin32Core.h"

#include <QDir>
#include <windows.h>

QString DetachedProgramRunner::start(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    std::vector<std::wstring> args;
    for (const QString& argument : arguments)
        args.push_back(argument.toStdWString());
    const process_win32::StartOutcome outcome =
        process_win32::startDetached(QDir::toNativeSeparators(program).toStdWString(), args,
                                     QDir::toNativeSeparators(workingDir).toStdWString(), SW_SHOWNORMAL);
    // The error names only the program's file name, not its folder.
    if (!outcome.started)
        return QStringLiteral("Could not start %1: %2").arg(QFileInfo(program).fileName(), QString::fromStdString(outcome.problem));
    return QString();
}
#else
QString DetachedProgramRunner::start(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    QString exe = program;
    QStringList args = arguments;
    // For example, "/g/gta2.exe" with ["-x"] runs the runner with ["/g/gta2.exe", "-x"].
    if (program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        args.prepend(program);
        exe = configuration_.gta2Runner();
    }
    QProcess p;
    p.setProgram(exe);
    p.setArguments(args);
    p.setWorkingDirectory(workingDir);
    // On failure the message names the runner, not the ".exe", when the runner was used.
    if (!p.startDetached())
        return QStringLiteral("Could not start %1: %2").arg(QFileInfo(exe).fileName(), p.errorString());
    return QString();
}
#endif
