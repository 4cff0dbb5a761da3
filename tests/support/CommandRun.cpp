/*
 * Runs system commands and waits for them, with standard output and error read as one stream and
 * ten seconds allowed per command; processIsGone sends signal 0, which checks a process id without
 * touching the process.
 */
#include "CommandRun.h"

#include <QProcess>

#include <cerrno>
#include <csignal>

namespace {
constexpr int kCommandTimeoutMs = 10000;

bool finish(QProcess& p)
{
    if (p.waitForFinished(kCommandTimeoutMs))
        return true;
    // A command past its time is killed and given one more second to be reaped, so it does not
    // outlive the call; the call still reports failure.
    p.kill();
    p.waitForFinished(1000);
    return false;
}
} // namespace

QString commandOutput(const QStringList& command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    return finish(p) ? QString::fromLocal8Bit(p.readAll()) : QString();
}

bool runCommand(const QStringList& command, QString& why)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    if (!finish(p)) {
        why = command.join(QLatin1Char(' ')) + QStringLiteral(" did not finish: ") + p.errorString();
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        why = command.join(QLatin1Char(' ')) + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll().left(1000)).trimmed();
        return false;
    }
    return true;
}

bool processIsGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }
