// A lobby's evening in pings: 20 000 pings to 32 hosts (the loopback addresses 127.0.0.1 to
// 127.0.0.32), first the old way (one socket, notifier and timer per request, startIcmpEcho)
// and then through the engine (one socket and one timer for all, one request per address under
// way, recent answers given again, at most 32 under way), the engine also without giving
// recent answers again. Pings are issued `chunk` at a time per turn of the event loop: all at
// once by default, as when a burst of notices is read in one go; a chunk of 32 pings every host
// once per turn, so that without reuse nearly every ping is a request of its own.
// Prints wall time, CPU time of the pinging thread and the most descriptors open at once, at
// the process's own limit of open files and at a desktop's 1024. As root it repeats the runs
// in a private network namespace that allows ICMP datagram sockets (this machine allows only
// raw ones). Usage: bench_ping_flood [pings] [chunk], 20000 and all of them by default.
#include "ping/IcmpEchoRequest.h"
#include "ping/IcmpPinger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kHosts = 32;
constexpr qint64 kGiveUpMs = 10 * 60 * 1000;

QString hostOf(int ping)
{
    return QStringLiteral("127.0.0.%1").arg(ping % kHosts + 1);
}

int openDescriptors()
{
    int count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

// Counts this process's open descriptors from a thread of its own, so the pinging thread's CPU
// time does not include the counting. Listing 20 000 descriptors takes milliseconds; the
// counter rests four times as long as its last count took, so it never takes more than a
// fifth of a core from the run it measures.
class DescriptorPeak {
public:
    DescriptorPeak()
        : peak_(openDescriptors())
        , thread_([this] {
            while (!stop_.load()) {
                QElapsedTimer took;
                took.start();
                peak_.store(std::max(peak_.load(), openDescriptors()));
                std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<qint64>(1'000'000, 4 * took.nsecsElapsed())));
            }
        })
    {
    }
    ~DescriptorPeak() { finish(); }
    int finish()
    {
        if (thread_.joinable()) {
            stop_.store(true);
            thread_.join();
        }
        return peak_.load();
    }

private:
    std::atomic_bool stop_{false};
    std::atomic_int peak_;
    std::thread thread_;
};

double threadCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class OpenFilesLimit {
public:
    explicit OpenFilesLimit(std::optional<rlim_t> limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit changed = saved_;
        changed.rlim_cur = limit ? std::min(*limit, saved_.rlim_max) : saved_.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &changed);
        current_ = changed.rlim_cur;
    }
    ~OpenFilesLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    rlim_t current() const { return current_; }

private:
    rlimit saved_{};
    rlim_t current_ = 0;
};

struct Tally {
    int answered = 0;    // a round trip came back
    int noAnswer = 0;    // sent, but nothing came within the second
    int notStarted = 0;  // no socket could be had (the old way reports those itself)
    QString why;
    int finished() const { return answered + noAnswer + notStarted; }
};

using Issue = std::function<void(int ping, Tally& tally)>;

struct Figures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int peakDescriptors = 0;
    Tally tally;
};

Figures run(int pings, int chunk, const Issue& issue)
{
    Figures out;
    DescriptorPeak peak;
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    int issued = 0;
    while (out.tally.finished() < pings && wall.elapsed() < kGiveUpMs) {
        for (int i = 0; i < chunk && issued < pings; ++i)
            issue(issued++, out.tally);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    out.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    out.cpuSeconds = threadCpuSeconds() - cpuBefore;
    out.peakDescriptors = peak.finish();
    return out;
}

Figures oldWay(int pings, int chunk)
{
    QObject owner;
    return run(pings, chunk, [&owner](int ping, Tally& tally) {
        QString whyNot;
        const quint32 address = 0x7F000000u | quint32(ping % kHosts + 1);
        const bool started = startIcmpEcho(address, &owner, [&tally](std::optional<qint64> ms) {
            ++(ms ? tally.answered : tally.noAnswer);
        }, &whyNot);
        if (!started) {
            ++tally.notStarted;
            if (tally.why.isEmpty())
                tally.why = whyNot;
        }
    });
}

Figures engine(int pings, int chunk, IcmpPingerTuning tuning)
{
    Figures out;
    QString why;
    IcmpPinger pinger(makeSystemIcmpEchoTransport(), [&why](const QString& text) { why = text; }, tuning);
    QObject context;
    out = run(pings, chunk, [&](int ping, Tally& tally) {
        pinger.measure(hostOf(ping), &context, [&tally](std::optional<qint64> ms) { ++(ms ? tally.answered : tally.noAnswer); });
    });
    out.tally.why = why;
    return out;
}

void print(const char* socketKind, rlim_t limit, const char* way, const Figures& f)
{
    std::printf("%-9s %6llu  %-22s %8.2f %8.2f %9d %9d %9d %9d\n", socketKind, static_cast<unsigned long long>(limit), way,
                f.wallSeconds, f.cpuSeconds, f.peakDescriptors, f.tally.answered, f.tally.noAnswer, f.tally.notStarted);
    if (!f.tally.why.isEmpty())
        std::printf("          said: %s\n", qPrintable(f.tally.why));
    std::fflush(stdout);
}

void runAll(const char* socketKind, int pings, int chunk)
{
    for (const std::optional<rlim_t> limit : {std::optional<rlim_t>(), std::optional<rlim_t>(1024)}) {
        const OpenFilesLimit files(limit);
        print(socketKind, files.current(), "old: request each", oldWay(pings, chunk));
        print(socketKind, files.current(), "engine", engine(pings, chunk, {}));
        print(socketKind, files.current(), "engine, no reuse", engine(pings, chunk, {32, 0}));
    }
}

// This thread in a network namespace of its own (loopback up, datagram ICMP sockets allowed
// for every group) for the object's lifetime.
class DatagramPingNamespace {
public:
    DatagramPingNamespace()
    {
        home_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (home_ < 0 || ::unshare(CLONE_NEWNET) != 0) {
            why_ = QStringLiteral("cannot make a network namespace (%1)").arg(qt_error_string(errno));
            return;
        }
        entered_ = true;
        const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq loopback{};
        std::snprintf(loopback.ifr_name, IFNAMSIZ, "lo");
        loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
        const bool up = control >= 0 && ::ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
        if (control >= 0)
            ::close(control);
        QFile range(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
        const bool allowed = range.open(QIODevice::WriteOnly) && range.write("0 2147483647\n") > 0;
        if (!up || !allowed)
            why_ = QStringLiteral("cannot bring up loopback or allow datagram pings in the namespace");
    }
    ~DatagramPingNamespace()
    {
        if (entered_)
            ::setns(home_, CLONE_NEWNET);
        if (home_ >= 0)
            ::close(home_);
    }
    bool ready() const { return entered_ && why_.isEmpty(); }
    QString why() const { return why_; }

private:
    int home_ = -1;
    bool entered_ = false;
    QString why_;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int chunk = argc > 2 ? std::max(1, std::atoi(argv[2])) : pings;
    std::printf("%d pings to %d loopback hosts, %d per turn of the event loop; %d descriptors open before\n\n", pings,
                kHosts, chunk, openDescriptors());
    std::printf("%-9s %6s  %-22s %8s %8s %9s %9s %9s %9s\n", "socket", "files", "way", "wall s", "cpu s", "peak fds",
                "answered", "no answer", "no socket");
    runAll(::geteuid() == 0 ? "raw" : "default", pings, chunk);
    {
        const DatagramPingNamespace ns;
        if (ns.ready())
            runAll("datagram", pings, chunk);
        else
            std::printf("datagram: not measured: %s\n", qPrintable(ns.why()));
    }
    return 0;
}
