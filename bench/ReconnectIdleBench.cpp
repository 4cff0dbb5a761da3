// What staying connected costs while the lobby is quiet: a session logged in to a real ngircd
// that says nothing, measured over a stretch of idle time, once as the program runs it
// (reconnecting on: the keeper and the dead-link watch) and once as it ran before (no keeper,
// no watch). Both run side by side as two processes of their own, so each one's CPU time
// (getrusage) is its own.
//
//   bench_reconnect_idle [SECONDS]     (default 600)
#include "LobbyBenchParts.h"

#include "discovery/ThreadedNameLookup.h"
#include "lobby/LobbyConnector.h"
#include "lobby/LobbyKeeper.h"
#include "lobby/LobbySession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <sys/resource.h>

namespace {
// Asks the system for an unused loopback port by listening on port 0, and returns 0 when that
// fails; the probe server is destroyed on return, so the port is free again for ngircd or the HTTP
// server to bind.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Tries up to 250 times, each try a connect wait of at most 200 ms and a 20 ms pause, so it gives
// up after about 55 seconds at most.
bool waitForPort(quint16 port)
{
    for (int i = 0; i < 250; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Returns false if the open fails, the write is short or the permission change fails; the file is
// left readable by group and others as well as the owner.
bool writeReadable(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
}

// CPU time of the whole process, user plus system, in seconds; the two microsecond parts are added
// before dividing, so their sum may pass a second without loss.
double cpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Voluntary plus involuntary context switches of the process, taken as the count of its wakeups.
long wakeups()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_nvcsw + use.ru_nivcsw;
}

// One side: log in, then sit idle for `seconds` and print "MODE cpu_ms wakeups".
int runSide(bool reconnecting, quint16 ircPort, quint16 httpPort, int seconds)
{
    QTemporaryDir home;
    // The ini's lobby host, port, channel, key and password match the ngircd config main writes,
    // and its bootstrap entry points at the HTTP port; the off side puts the same values into its
    // login directly.
    writeReadable(home.filePath(QStringLiteral("skelmar.ini")),
                  "[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(httpPort) +
                      "/bootstrap.txt\n[lobby]\nhost = 127.0.0.1\nport = " + QByteArray::number(ircPort) +
                      "\nchannel = lobby\nkey = abc\npassword = vell\nreport_nick =\n");
    ThreadedNameLookup names;
    bench::InstantPings pings;
    LobbySession session(names, pings, Configuration::ofHome(home.path()));
    LobbyConnector connector(session, Configuration::ofHome(home.path()));
    // The keeper asks this lambda whether reconnecting is on, and it answers with the side's mode
    // for the whole run.
    LobbyKeeper keeper(session, connector, [reconnecting] { return reconnecting; });
    if (!reconnecting)
        session.setDeadLinkTimesMs(INT_MAX, INT_MAX); // no watch, as before it existed
    // Connected before the login starts, so a login that completes before the loop below runs is
    // still seen and the loop is skipped.
    bool in = false;
    QObject::connect(&session, &LobbySession::loginComplete, [&] { in = true; });
    LobbyLogin login;
    login.nick = reconnecting ? QStringLiteral("on") : QStringLiteral("off");
    login.countryCode = QStringLiteral("-");
    login.releaseCode = QStringLiteral("2");
    if (reconnecting) {
        // The on side's login carries no host, port or channel; the keeper connects it with
        // default proxy settings.
        keeper.connectToLobby(ProxySettings{}, login);
    } else {
        login.host = QStringLiteral("127.0.0.1");
        login.port = ircPort;
        login.channel = QStringLiteral("#lobby");
        login.channelKey = QStringLiteral("abc");
        login.password = QStringLiteral("vell");
        session.open(login);
    }
    // Event loops that sleep until something happens: the figures are the session's own.
    QEventLoop loop;
    QObject::connect(&session, &LobbySession::loginComplete, &loop, &QEventLoop::quit);
    // Waits at most 20 s for the login: the timer and the login both quit the loop, and `in` tells
    // which of them it was.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!in)
        loop.exec();
    if (!in) {
        std::fprintf(stderr, "%s: no login\n", qPrintable(login.nick));
        return 1;
    }
    // Taken only after login, so connecting costs count on neither side.
    const double cpuBefore = cpuSeconds();
    const long wakeupsBefore = wakeups();
    QEventLoop idle;
    QTimer::singleShot(std::chrono::seconds(seconds), &idle, &QEventLoop::quit);
    idle.exec();
    // A side whose link is gone after the idle stretch prints LOST and exits with 1, which main
    // counts as failed.
    const bool stillIn = session.isLoggedIn();
    // For example "on 12.3 45 connected": the mode, CPU ms, wakeups and link state; main splits
    // this on spaces and needs all four words.
    std::printf("%s %.1f %ld %s\n", reconnecting ? "on" : "off", (cpuSeconds() - cpuBefore) * 1000.0,
                wakeups() - wakeupsBefore, stillIn ? "connected" : "LOST");
    return stillIn ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child's form, as main starts itself below: --side on|off IRCPORT HTTPPORT SECONDS.
    if (args.size() >= 6 && args.at(1) == QLatin1String("--side"))
        return runSide(args.at(2) == QLatin1String("on"), quint16(args.at(3).toUInt()), quint16(args.at(4).toUInt()),
                       args.at(5).toInt());
    // A missing or unparsable count gives 600 or 0, and anything below 1 is raised to 1.
    const int seconds = args.size() >= 2 ? std::max(1, args.at(1).toInt()) : 600;

    QTemporaryDir dir;
    // Group and others may read and enter the directory, so the servers can reach the config, motd
    // and bootstrap file kept in it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup);
    const quint16 ircPort = freePort();
    const quint16 httpPort = freePort();
    const QString motd = dir.filePath(QStringLiteral("motd.txt"));
    const QString conf = dir.filePath(QStringLiteral("ngircd.conf"));
    writeReadable(motd, "quiet\n");
    // The server password vell and the key abc of #lobby are the ones both sides log in with.
    writeReadable(conf, QStringLiteral("[Global]\n\tName = irc.bench.local\n\tInfo = bench\n\tAdminInfo1 = b\n"
                                       "\tAdminInfo2 = b\n\tAdminEMail = b@localhost\n\tListen = 127.0.0.1\n"
                                       "\tPorts = %1\n\tMotdFile = %2\n\tPassword = vell\n"
                                       "[Options]\n\tDNS = no\n\tIdent = no\n\tPAM = no\n"
                                       "[Channel]\n\tName = #lobby\n\tModes = +tnk abc\n")
                            .arg(ircPort)
                            .arg(motd)
                            .toUtf8());
    // Served by python's http.server from this directory, at the path the sides' ini names.
    writeReadable(dir.filePath(QStringLiteral("bootstrap.txt")), "0");
    QProcess irc;
    QProcess http;
    irc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    irc.setStandardOutputFile(QProcess::nullDevice());
    irc.start(QStringLiteral("/usr/sbin/ngircd"), {QStringLiteral("-n"), QStringLiteral("-f"), conf});
    http.setStandardOutputFile(QProcess::nullDevice());
    http.setStandardErrorFile(QProcess::nullDevice());
    http.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                                           QStringLiteral("127.0.0.1"), QString::number(httpPort),
                                           QStringLiteral("--directory"), dir.path()});
    // Both servers must accept connections before any side starts.
    if (!waitForPort(ircPort) || !waitForPort(httpPort)) {
        std::fprintf(stderr, "ngircd or the bootstrap server did not start (scripts/deps installs them)\n");
        return 1;
    }
    std::printf("idle for %d s, a quiet server (ngircd on 127.0.0.1:%u)\n", seconds, ircPort);
    std::fflush(stdout);
    // Both sides start at once and idle over the same stretch, each reporting its own process's
    // figures.
    QProcess sides[2];
    const char* modes[2] = {"on", "off"};
    for (int i = 0; i < 2; ++i) {
        sides[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sides[i].start(app.applicationFilePath(), {QStringLiteral("--side"), QLatin1String(modes[i]),
                                                   QString::number(ircPort), QString::number(httpPort),
                                                   QString::number(seconds)});
    }
    int failed = 0;
    std::printf("%-32s %10s %12s %10s %s\n", "", "cpu ms", "cpu ms/min", "wakeups", "link");
    for (int i = 0; i < 2; ++i) {
        // Waits without a limit; each side ends after its login and its idle seconds.
        sides[i].waitForFinished(-1);
        const QList<QByteArray> words = sides[i].readAllStandardOutput().trimmed().split(' ');
        if (sides[i].exitCode() != 0 || words.size() < 4) {
            std::printf("%-32s failed\n", i == 0 ? "reconnect on (keeper, watch)" : "reconnect off (as before)");
            ++failed;
            continue;
        }
        const double cpuMs = words.at(1).toDouble();
        // Per-minute figure: for example 30.0 CPU ms over 600 s gives 30 × 60 / 600 = 3.00 ms per
        // minute.
        std::printf("%-32s %10.1f %12.2f %10s %s\n", i == 0 ? "reconnect on (keeper, watch)" : "reconnect off (as before)",
                    cpuMs, cpuMs * 60.0 / seconds, words.at(2).constData(), words.at(3).constData());
    }
    // The servers are stopped even when a side failed, each given up to 5 s to end.
    irc.kill();
    http.kill();
    irc.waitForFinished(5000);
    http.waitForFinished(5000);
    return failed ? 1 : 0;
}
