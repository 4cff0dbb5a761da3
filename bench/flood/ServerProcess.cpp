/*
 * Drives the FloodServer child process. start() launches it with "serve" and the scale, collects
 * its stdout as lines in replies_, and reads the port from the first line. waitJoined() and
 * flood() write commands to its standard input and turn the event loop through waitUntil() until a
 * matching reply appears. They remove that reply so a later wait cannot match it again. The
 * destructor asks the child to quit and kills it if it has not exited within 3 seconds.
 */
#include "ServerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QTimer tick;
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The clock is checked only after done() fails, so a condition that already holds returns
        // true even with a timeout of 0.
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

ServerProcess::~ServerProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.write("quit\n");
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(1000);
    }
}

bool ServerProcess::start(const QString& program, double scale)
{
    // Connected before the start so no output is missed. readReplies fills replies_ while
    // waitUntil turns the event loop.
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readReplies(); });
    // The child's stderr goes straight to this process's stderr, so only its stdout reaches
    // replies_.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, {QStringLiteral("serve"), QString::number(scale)});
    // Waits for the first reply or for the child to exit. If it exited without printing, replies_
    // is empty and start fails.
    if (!waitUntil([this] { return !replies_.isEmpty() || process_.state() == QProcess::NotRunning; }, 10000) ||
        replies_.isEmpty()) {
        why_ = QStringLiteral("the benchmark's server did not start");
        return false;
    }
    const QString first = replies_.takeFirst();
    if (!first.startsWith(QStringLiteral("listening "))) {
        why_ = first;
        return false;
    }
    // "listening 40123" gives port 40123.
    port_ = quint16(first.section(u' ', 1).toUInt());
    return true;
}

void ServerProcess::readReplies()
{
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        replies_ << QString::fromLatin1(pending_.left(end));
        pending_.remove(0, end + 1);
    }
}

bool ServerProcess::waitJoined(const QString& nick, int timeoutMs)
{
    const QString joined = QStringLiteral("joined ") + nick;
    // removeOne consumes the reply, so each "joined" line satisfies only one wait.
    return waitUntil([&] { return replies_.removeOne(joined); }, timeoutMs);
}

std::optional<Drain> ServerProcess::flood(const QString& nick, const QString& workload, int timeoutMs)
{
    // Every flood gets a fresh ID, so its drained line cannot be taken for an earlier flood's.
    const QString id = QString::number(++nextId_);
    process_.write(QStringLiteral("flood %1 %2 %3\n").arg(nick, workload, id).toLatin1());
    std::optional<Drain> result;
    const QString drained = QStringLiteral("drained ") + id + u' ';
    waitUntil(
        [&] {
            for (const QString& reply : std::as_const(replies_)) {
                if (reply.startsWith(QStringLiteral("error"))) {
                    why_ = reply;
                    return true;
                }
                if (reply.startsWith(drained)) {
                    const QStringList words = reply.split(u' ');
                    // For "drained 3 100000 T0 T1", the fields give 100000 lines, startNs T0 and
                    // pongNs T1; the ID comes from this request.
                    result = Drain{id.toInt(), words.value(2).toInt(), words.value(3).toLongLong(), words.value(4).toLongLong()};
                    const QString found = reply;
                    // The reply is copied first because it refers into replies_, which removeOne
                    // changes. The loop returns right after.
                    replies_.removeOne(found);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    // Empty on a time-out or an error reply.
    return result;
}
