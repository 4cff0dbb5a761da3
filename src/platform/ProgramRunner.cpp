#include "ProgramRunner.h"

#include "common/Config.h"

#include <QFileInfo>
#include <QProcess>

QString DetachedProgramRunner::start(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    QString exe = program;
    QStringList args = arguments;
#ifndef _WIN32
    if (program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        args.prepend(program);
        exe = config::gta2Runner();
    }
#endif
    QProcess p;
    p.setProgram(exe);
    p.setArguments(args);
    p.setWorkingDirectory(workingDir);
    if (!p.startDetached())
        return QStringLiteral("Could not start %1: %2").arg(QFileInfo(exe).fileName(), p.errorString());
    return QString();
}
