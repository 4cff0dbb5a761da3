#include "ProcessState.h"

#ifdef Q_OS_WIN
#include <windows.h>

bool processRuns(qint64 processId)
{
    if (processId <= 0)
        return false;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

#else
#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>

bool processRuns(qint64 processId)
{
    if (processId <= 0)
        return false;
    // The state follows the command name in parentheses, which may itself hold any text.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.read(4096);
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size())
            return true;
        const char state = line.at(close + 2);
        return state != 'Z' && state != 'X';
    }
    // Without /proc: a signal 0 tells whether the id is taken.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}
#endif
