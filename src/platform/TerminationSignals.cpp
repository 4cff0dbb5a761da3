#include "TerminationSignals.h"

#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP};
// The pipe's ends: the handler writes, the event loop reads.
int g_readEnd = -1;
int g_writeEnd = -1;

void onEndSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe means requests are already waiting to be read; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_readEnd >= 0) {
        problem_ = QStringLiteral("the end signals are already taken by another listener");
        return;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        problem_ = QStringLiteral("no pipe for the end signals (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    notifier_ = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kHandled) {
        // A hangup or an interrupt ignored by whoever started the program (nohup, a shell's
        // background job) stays ignored, as it would without this object.
        struct sigaction before {};
        if (number != SIGTERM && ::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
        taken_ |= 1u << number;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    for (int number : kHandled) {
        if (taken_ & (1u << number))
            ::signal(number, SIG_DFL);
    }
    delete notifier_;
    ::close(g_readEnd);
    ::close(g_writeEnd);
    g_readEnd = g_writeEnd = -1;
}

void TerminationSignals::readPending()
{
    unsigned char numbers[16];
    ssize_t count;
    while ((count = ::read(g_readEnd, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit endRequested(numbers[i]);
    }
}

#else

// Windows asks a program to end with window messages, which Qt turns into close events.
TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::readPending() {}

#endif
