/*
 * Builds and tears down a test network namespace with the ip and sysctl tools, and lets code work
 * inside it. NetNamespace picks its names and a /30 from the process id and a per-process counter,
 * create() clears leftovers of dead runs and then adds the namespace and wires a veth pair into
 * it, and the destructor deletes both through destroy(). InsideNetNamespace moves the calling
 * thread in and back with setns. IcmpEchoResponder runs a Python responder under ip netns exec,
 * and it must be stopped before the namespace goes. createForTest turns create()'s result into a
 * gtest skip or failure.
 */
#include "NetNamespace.h"

#include "CommandRun.h"

#include <QAtomicInt>
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {
// Every name this fixture makes starts like this and carries the maker's process id, so a
// later run can tell its own leftovers from namespaces that are still in use.
const QString kNamespacePrefix = QStringLiteral("skelmar-ping-");
const QString kLinkPrefix = QStringLiteral("skp");
constexpr int kCommandTimeoutMs = 10000;

// Counts objects made in this process; only its value modulo 10 is used, so the eleventh object
// reuses the first one's names.
QAtomicInt instances;

void quietly(const QStringList& command)
{
    commandOutput(command);
}
} // namespace

NetNamespace::NetNamespace()
{
    const qint64 pid = ::getpid();
    // n runs from 0 to 9, the single digit the stale-name patterns in removeStale() expect at the
    // end of a name.
    const int n = instances.fetchAndAddRelaxed(1) % 10;
    name_ = kNamespacePrefix + QString::number(pid) + QLatin1Char('-') + QString::number(n);
    // Link names may have 15 characters: "skp" + up to 7 digits + side + counter.
    hostLink_ = kLinkPrefix + QString::number(pid) + QLatin1Char('h') + QString::number(n);
    peerLink_ = kLinkPrefix + QString::number(pid) + QLatin1Char('n') + QString::number(n);
    // One /30 in 10.219.0.0/16 per process and instance; runs side by side get different ones.
    const int block = int((pid * 10 + n) & 0x3FFF);
    const QString base = QStringLiteral("10.219.%1.").arg(block >> 6);
    hostAddress_ = base + QString::number((block & 0x3F) * 4 + 1);
    peerAddress_ = base + QString::number((block & 0x3F) * 4 + 2);
}

NetNamespace::~NetNamespace()
{
    destroy();
}

QStringList NetNamespace::inside(const QStringList& command) const
{
    return QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), name_} + command;
}

bool NetNamespace::runInside(const QStringList& command)
{
    return run(inside(command));
}

bool NetNamespace::run(const QStringList& command) { return runCommand(command, why_); }

void NetNamespace::removeStale() const
{
    // Matches only names this fixture makes and captures the maker's process id; the rest of an
    // `ip netns list` line, such as an id in brackets, is cut off before matching.
    static const QRegularExpression staleNamespace(QStringLiteral("^") + kNamespacePrefix + QStringLiteral("(\\d+)-\\d$"));
    const QStringList namespaces = commandOutput({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("list")})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : namespaces) {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        const auto match = staleNamespace.match(name);
        // A namespace is deleted only when processIsGone reports its maker gone; the rest may
        // belong to a run still going and stay.
        if (match.hasMatch() && processIsGone(match.captured(1).toLongLong()))
            quietly({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("del"), name});
    }
    // A run that died between making the pair and moving one end away leaves both ends here.
    static const QRegularExpression staleLink(QStringLiteral("^\\d+: (") + kLinkPrefix + QStringLiteral("(\\d+)[hn]\\d)[@:]"));
    const QStringList links = commandOutput({QStringLiteral("ip"), QStringLiteral("-o"), QStringLiteral("link"), QStringLiteral("show")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : links) {
        const auto match = staleLink.match(line);
        if (match.hasMatch() && processIsGone(match.captured(2).toLongLong()))
            quietly({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("del"), match.captured(1)});
    }
}

NetNamespace::Setup NetNamespace::create()
{
    if (::geteuid() != 0) {
        why_ = QStringLiteral("making a network namespace needs root");
        return Setup::Unavailable;
    }
    removeStale();
    const QString ip = QStringLiteral("ip");
    if (!run({ip, QStringLiteral("netns"), QStringLiteral("add"), name_})) {
        why_ = QStringLiteral("this machine cannot make network namespaces (") + why_ + QLatin1Char(')');
        return Setup::Unavailable;
    }
    // Set as soon as the namespace exists, so destroy() cleans it up even when a later step fails.
    created_ = true;
    // Order matters: the pair is made on this side, and one end is moved in before it is addressed
    // through inside(). The final sysctl turns off the kernel's own echo replies, so only
    // IcmpEchoResponder answers pings to peerAddress().
    const QStringList steps[] = {
        {ip, QStringLiteral("link"), QStringLiteral("add"), hostLink_, QStringLiteral("type"), QStringLiteral("veth"),
         QStringLiteral("peer"), QStringLiteral("name"), peerLink_},
        {ip, QStringLiteral("link"), QStringLiteral("set"), peerLink_, QStringLiteral("netns"), name_},
        {ip, QStringLiteral("addr"), QStringLiteral("add"), hostAddress_ + QStringLiteral("/30"), QStringLiteral("dev"), hostLink_},
        {ip, QStringLiteral("link"), QStringLiteral("set"), hostLink_, QStringLiteral("up")},
        inside({ip, QStringLiteral("addr"), QStringLiteral("add"), peerAddress_ + QStringLiteral("/30"), QStringLiteral("dev"), peerLink_}),
        inside({ip, QStringLiteral("link"), QStringLiteral("set"), peerLink_, QStringLiteral("up")}),
        inside({ip, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}),
        inside({QStringLiteral("sysctl"), QStringLiteral("-qw"), QStringLiteral("net.ipv4.icmp_echo_ignore_all=1")}),
    };
    // Stops at the first failing step with Failed and the reason from run() in why(); whatever was
    // made so far is removed later by destroy().
    for (const QStringList& step : steps) {
        if (!run(step))
            return Setup::Failed;
    }
    return Setup::Ready;
}

void NetNamespace::destroy()
{
    if (!created_)
        return;
    created_ = false;
    // Deleting the namespace takes its end of the pair, and with it this end.
    quietly({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("del"), name_});
    quietly({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("del"), hostLink_});
}

InsideNetNamespace::InsideNetNamespace(const NetNamespace& ns) : InsideNetNamespace(ns.name()) {}

InsideNetNamespace::InsideNetNamespace(const QString& namespaceName)
{
    // The thread's current namespace is held open so the destructor can return to exactly that
    // one.
    home_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home_ < 0) {
        why_ = QStringLiteral("cannot open this thread's network namespace: ") + qt_error_string(errno);
        return;
    }
    const QByteArray path = QFile::encodeName(QStringLiteral("/var/run/netns/") + namespaceName);
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (target < 0) {
        why_ = QStringLiteral("cannot open ") + QString::fromLocal8Bit(path) + QStringLiteral(": ") + qt_error_string(errno);
        return;
    }
    // setns moves only the calling thread; target is no longer needed after the call, whether it
    // worked or not.
    entered_ = ::setns(target, CLONE_NEWNET) == 0;
    if (!entered_)
        why_ = QStringLiteral("cannot enter ") + namespaceName + QStringLiteral(": ") + qt_error_string(errno);
    ::close(target);
}

InsideNetNamespace::~InsideNetNamespace()
{
    if (entered_)
        ::setns(home_, CLONE_NEWNET);
    if (home_ >= 0)
        ::close(home_);
}

IcmpEchoResponder::IcmpEchoResponder(const NetNamespace& ns)
    : ns_(ns)
{
}

IcmpEchoResponder::~IcmpEchoResponder()
{
    stop();
}

bool IcmpEchoResponder::start(int delayMs)
{
    const QString script = QStringLiteral(SKELMAR_SOURCE_DIR "/tests/support/icmp_echo_responder.py");
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable()) {
        why_ = QStringLiteral("/usr/bin/python3 is not installed");
        return false;
    }
    const QStringList command = ns_.inside({python, script, QString::number(delayMs)});
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(command.first(), command.mid(1));
    if (!process_.waitForStarted(kCommandTimeoutMs)) {
        why_ = QStringLiteral("the echo responder did not start: ") + process_.errorString();
        return false;
    }
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until the ready line shows up. Each wait
    // allows up to kCommandTimeoutMs, and a wait that times out or a process that exits ends the
    // loop.
    while (!out.contains("ready\n") && process_.waitForReadyRead(kCommandTimeoutMs))
        out += process_.readAllStandardOutput();
    if (!out.contains("ready\n")) {
        why_ = QStringLiteral("the echo responder did not come up: ") +
               QString::fromLocal8Bit(process_.readAllStandardError().left(1000));
        // Stopped here so a responder that is still running does not keep the namespace alive.
        stop();
        return false;
    }
    return true;
}

void IcmpEchoResponder::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Closing its input is the responder's signal to end; it must be gone before the
    // namespace is deleted, or the namespace would live on with it.
    process_.closeWriteChannel();
    // Waits up to three seconds for the responder to end by itself, then kills it and waits as
    // long again.
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

bool createForTest(NetNamespace& ns)
{
    // GTEST_SKIP and FAIL return from the function they stand in: a lambda each, so that the
    // skip or the fatal failure is recorded and the caller's SetUp can still return false.
    switch (ns.create()) {
    case NetNamespace::Setup::Ready: return true;
    case NetNamespace::Setup::Unavailable: [&] { GTEST_SKIP() << "no test network namespace: " << ns.why().toStdString(); }(); break;
    case NetNamespace::Setup::Failed: [&] { FAIL() << "test network namespace: " << ns.why().toStdString(); }(); break;
    }
    return false;
}
