/*
 * Builds a small network out of Linux network namespaces with `ip`: a LAN host, a router whose LAN
 * ports share a bridge, an internet-side peer and, on request, a second LAN host. The namespaces
 * are joined by veth pairs. start() checks for root and the tools, removes labs left by dead runs,
 * and records each namespace in made_ so destroy() can delete it. It then wires and addresses the
 * links and, unless told not to, loads an nftables table and starts miniupnpd. runInLan() reruns
 * this test binary inside the LAN to run one registered test.
 */
#include "HomeRouterLab.h"

#include "support/CommandRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
// Every lab's namespaces start like this and carry the maker's process id, so a later run can
// tell its own leftovers from labs still in use.
const QString kPrefix = QStringLiteral("skelmar-upnp-");
// Only its presence matters: insideLan() checks whether it is set, not its value.
const char* const kInsideVariable = "SKELMAR_ROUTER_LAB_INSIDE";
constexpr int kCommandTimeoutMs = 10000;
constexpr int kRouterStartMs = 10000;
constexpr int kInLanTimeoutMs = 180000;
// The log is read from at most its last 64 KiB, and routerLog() keeps only the last 4000 bytes of
// that.
constexpr qsizetype kLogKept = 64 * 1024;
const QString kMiniupnpd = QStringLiteral("/usr/sbin/miniupnpd");
const QString kNft = QStringLiteral("/usr/sbin/nft");

// Counts the labs made by this process, so two labs in one run get different prefixes; the number
// is taken modulo 100.
QAtomicInt labsMade;

// miniupnpd 2.3.1 does not make its nftables table: without one, every mapping fails (501).
const char* const kRouterRuleset = R"(table inet miniupnpd {
  chain miniupnpd { }
  chain prerouting_miniupnpd { }
  chain postrouting_miniupnpd { }
  chain forward { type filter hook forward priority 0; policy accept; jump miniupnpd; }
  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
  chain postrouting { type nat hook postrouting priority 100; policy accept; jump postrouting_miniupnpd; }
}
)";
} // namespace

HomeRouterLab::HomeRouterLab()
{
    // For process 4321 making its third lab, n is 2 and the prefix is skelmar-upnp-4321-2-, so the
    // router namespace is skelmar-upnp-4321-2-rt.
    const int n = labsMade.fetchAndAddRelaxed(1) % 100;
    prefix_ = kPrefix + QString::number(::getpid()) + QLatin1Char('-') + QString::number(n) + QLatin1Char('-');
}

HomeRouterLab::~HomeRouterLab()
{
    destroy();
}

QStringList HomeRouterLab::nsCommand(const QString& ns, const QStringList& command)
{
    // The result runs command with ns's network: for ns "x" and {"ss"} it is ip netns exec x ss.
    return QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), ns} + command;
}

bool HomeRouterLab::run(const QStringList& command) { return runCommand(command, why_); }

void HomeRouterLab::removeStale() const
{
    // Captures the maker's process id from a lab name such as skelmar-upnp-4321-2-rt; a lab is
    // removed only when processIsGone reports that its maker has gone.
    static const QRegularExpression stale(QStringLiteral("^") + kPrefix + QStringLiteral("(\\d+)-\\d+-\\w+$"));
    const QStringList lines =
        commandOutput({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("list")}).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Only the first space-separated word of each listed line is taken as the name.
        const QString name = line.section(u' ', 0, 0);
        const auto match = stale.match(name);
        if (!match.hasMatch() || !processIsGone(match.captured(1).toLongLong()))
            continue;
        // A run that died left its router running in there; it would keep the namespace alive.
        const QStringList pids = commandOutput({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("pids"), name})
                                     .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& pid : pids) {
            bool ok = false;
            const qint64 id = pid.trimmed().toLongLong(&ok);
            // Lines that do not parse, and ids 0 and 1, are skipped, so kill() is never aimed at
            // the process group or at init.
            if (ok && id > 1)
                ::kill(pid_t(id), SIGKILL);
        }
        commandOutput({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("del"), name});
    }
}

bool HomeRouterLab::start(const Options& options)
{
    // Checked first, so a user without root gets one clear reason rather than a failed ip command.
    if (::geteuid() != 0) {
        why_ = QStringLiteral("the home router lab makes network namespaces, which needs root");
        return false;
    }
    for (const QString& tool : {kMiniupnpd, kNft}) {
        if (!QFileInfo(tool).isExecutable()) {
            why_ = tool + QStringLiteral(" is missing: scripts/deps installs it (miniupnpd-nftables, nftables)");
            return false;
        }
    }
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder for the router's files");
        return false;
    }
    removeStale();
    const QString ip = QStringLiteral("ip");
    // Each namespace goes into made_ as soon as it exists, so destroy() removes exactly what was
    // made even when a later step fails.
    QStringList namespaces{lanNamespace(), routerNamespace(), wanNamespace()};
    if (options.secondHost)
        namespaces << secondHostNamespace();
    for (const QString& ns : namespaces) {
        if (!run({ip, QStringLiteral("netns"), QStringLiteral("add"), ns}))
            return false;
        made_ << ns;
        // Loopback starts down in a fresh namespace.
        if (!inside(ns, {ip, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}))
            return false;
    }
    // Each link is made with both ends already in their namespaces, so no name is ever taken
    // in this machine's own namespace.
    const auto link = [&](const QString& a, const QString& aName, const QString& b, const QString& bName) {
        return run({ip, QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("name"), aName, QStringLiteral("netns"), a,
                    QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), bName,
                    QStringLiteral("netns"), b});
    };
    // An empty address only brings the device up, as for the bridge ports lan0 and lan1, which
    // carry no address of their own.
    const auto up = [&](const QString& ns, const QString& dev, const QString& address) {
        return (address.isEmpty() || inside(ns, {ip, QStringLiteral("addr"), QStringLiteral("add"), address, QStringLiteral("dev"), dev})) &&
               inside(ns, {ip, QStringLiteral("link"), QStringLiteral("set"), dev, QStringLiteral("up")});
    };
    const QString wanAddress = options.privateWan ? PrivateRouterWanAddress : RouterWanAddress;
    const QString peerAddress = wanAddress.section(u'.', 0, 2) + QStringLiteral(".2");
    const QString router = routerNamespace();
    const QString defaultVia = QStringLiteral("default");
    bool ok = link(lanNamespace(), QStringLiteral("eth0"), router, QStringLiteral("lan0")) &&
              link(wanNamespace(), QStringLiteral("eth0"), router, QStringLiteral("wan0")) &&
              inside(router, {ip, QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("br0"), QStringLiteral("type"), QStringLiteral("bridge")}) &&
              inside(router, {ip, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lan0"), QStringLiteral("master"), QStringLiteral("br0")}) &&
              up(router, QStringLiteral("br0"), RouterLanAddress + QStringLiteral("/24")) && up(router, QStringLiteral("lan0"), QString()) &&
              up(router, QStringLiteral("wan0"), wanAddress + QStringLiteral("/24")) &&
              inside(router, {QStringLiteral("sysctl"), QStringLiteral("-qw"), QStringLiteral("net.ipv4.ip_forward=1")}) &&
              up(lanNamespace(), QStringLiteral("eth0"), LanAddress + QStringLiteral("/24")) &&
              inside(lanNamespace(), {ip, QStringLiteral("route"), QStringLiteral("add"), defaultVia, QStringLiteral("via"), RouterLanAddress}) &&
              up(wanNamespace(), QStringLiteral("eth0"), peerAddress + QStringLiteral("/24"));
    // The second host's link joins the same bridge, so both LAN hosts share one subnet and one
    // gateway.
    if (ok && options.secondHost)
        ok = link(secondHostNamespace(), QStringLiteral("eth0"), router, QStringLiteral("lan1")) &&
             inside(router, {ip, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lan1"), QStringLiteral("master"), QStringLiteral("br0")}) &&
             up(router, QStringLiteral("lan1"), QString()) &&
             up(secondHostNamespace(), QStringLiteral("eth0"), SecondHostAddress + QStringLiteral("/24")) &&
             inside(secondHostNamespace(), {ip, QStringLiteral("route"), QStringLiteral("add"), defaultVia, QStringLiteral("via"), RouterLanAddress});
    if (!ok)
        return false;
    // With options.router false the network is built but no miniupnpd runs, so the LAN has a
    // router that forwards but never answers UPnP.
    return !options.router || startRouter(options);
}

bool HomeRouterLab::startRouter(const Options& options)
{
    QFile rules(dir_.filePath(QStringLiteral("miniupnpd.nft")));
    QFile config(dir_.filePath(QStringLiteral("miniupnpd.conf")));
    if (!rules.open(QIODevice::WriteOnly) || rules.write(kRouterRuleset) < 0 || !config.open(QIODevice::WriteOnly)) {
        why_ = QStringLiteral("cannot write the router's files in ") + dir_.path();
        return false;
    }
    rules.close();
    config.write("ext_ifname=wan0\n"
                 "listening_ip=br0\n"
                 "http_port=5000\n"
                 "enable_natpmp=no\n"
                 "enable_upnp=yes\n"
                 "secure_mode=yes\n"
                 "system_uptime=yes\n"
                 "notify_interval=60\n"
                 "uuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b\n"
                 "upnp_table_name=miniupnpd\n"
                 "upnp_nat_table_name=miniupnpd\n"
                 "upnp_forward_chain=miniupnpd\n"
                 "upnp_nat_chain=prerouting_miniupnpd\n"
                 "upnp_nat_postrouting_chain=postrouting_miniupnpd\n");
    // miniupnpd applies permission rules in order, so the allow rule from Options comes first and
    // the final deny refuses every other mapping.
    config.write(options.allowRule.toLatin1() + "\ndeny 0-65535 0.0.0.0/0 0-65535\n");
    config.close();
    // Loaded inside the router's namespace, so the table and the chains named in the config exist
    // only there and go with it.
    if (!inside(routerNamespace(), {kNft, QStringLiteral("-f"), rules.fileName()}))
        return false;
    // There is no syslog socket here, and miniupnpd's log would otherwise go to the machine's
    // console: /dev/null takes its place, in the mount namespace `ip netns exec` gives the
    // router alone.
    const QString script = QStringLiteral("mount --bind /dev/null /dev/console && exec \"$0\" -d -f \"$1\" -P \"$2\"");
    const QStringList command =
        nsCommand(routerNamespace(), {QStringLiteral("sh"), QStringLiteral("-c"), script, kMiniupnpd, config.fileName(),
                                      dir_.filePath(QStringLiteral("miniupnpd.pid"))});
    // Its log goes to a file: a pipe nobody reads while a test waits would stop the router.
    miniupnpd_.setProcessChannelMode(QProcess::MergedChannels);
    miniupnpd_.setStandardOutputFile(dir_.filePath(QStringLiteral("miniupnpd.log")));
    miniupnpd_.start(command.first(), command.mid(1));
    if (!miniupnpd_.waitForStarted(kCommandTimeoutMs)) {
        why_ = QStringLiteral("miniupnpd did not start: ") + miniupnpd_.errorString();
        return false;
    }
    // Ready once it listens for searches and for requests.
    const QDeadlineTimer deadline(kRouterStartMs);
    // Polls every 20 ms, for up to 10 s, for listening sockets on 1900 and on 5000, the http_port
    // written above. A router that exits ends the wait early, and its log goes into why_.
    while (!deadline.hasExpired()) {
        const QString sockets = commandOutput(nsCommand(routerNamespace(), {QStringLiteral("ss"), QStringLiteral("-Hlntu")}));
        if (sockets.contains(QLatin1String(":1900")) && sockets.contains(QLatin1String(":5000")))
            return true;
        if (miniupnpd_.state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    why_ = QStringLiteral("miniupnpd did not come up: ") + routerLog();
    return false;
}

QString HomeRouterLab::routerLog()
{
    QFile log(dir_.filePath(QStringLiteral("miniupnpd.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    // A missing log gives an empty string. Otherwise only the tail is read, so a long log cannot
    // flood a failure message.
    if (log.size() > kLogKept)
        log.seek(log.size() - kLogKept);
    return QString::fromLocal8Bit(log.readAll().right(4000));
}

bool HomeRouterLab::runInLan(const QString& name, const QStringList& extraEnvironment, QString& output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Starts from this process's environment and adds the marker that makes the child register its
    // in-LAN tests. It also adds the WAN and second-host namespace names, which the in-LAN side
    // reads with fromLab().
    QStringList environment = QProcess::systemEnvironment();
    environment << QString::fromLatin1(kInsideVariable) + QStringLiteral("=1")
                << QStringLiteral("SKELMAR_LAB_WAN_NS=") + wanNamespace()
                << QStringLiteral("SKELMAR_LAB_SECOND_HOST_NS=") + secondHostNamespace() << extraEnvironment;
    p.setEnvironment(environment);
    // With name Foo the filter is --gtest_filter=Foo.InLan, the single test that registerInLan()
    // added under that suite.
    const QString filter = QStringLiteral("--gtest_filter=") + name + QLatin1Char('.') + QLatin1String(InLanTest);
    const QStringList command = nsCommand(lanNamespace(), {QCoreApplication::applicationFilePath(), filter});
    p.start(command.first(), command.mid(1));
    // Waits up to three minutes; on time-out the child is killed, and what it printed is still
    // returned for the failure message.
    const bool finished = p.waitForFinished(kInLanTimeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished(3000);
    }
    output = QString::fromLocal8Bit(p.readAll().right(20000));
    // A filter that matched nothing passes too: the test must have run.
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           output.contains(QLatin1String("[  PASSED  ] 1 test."));
}

bool HomeRouterLab::insideLan()
{
    return qEnvironmentVariableIsSet(kInsideVariable);
}

QString HomeRouterLab::fromLab(const char* name)
{
    return qEnvironmentVariable(name);
}

void HomeRouterLab::destroy()
{
    // miniupnpd leaves its rules behind when it stops; they go with the router's namespace.
    if (miniupnpd_.state() != QProcess::NotRunning) {
        miniupnpd_.kill();
        miniupnpd_.waitForFinished(3000);
    }
    // Failures of ip netns del are ignored, so teardown always goes through the whole list;
    // clearing made_ makes a further call delete nothing.
    for (const QString& ns : made_)
        commandOutput({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("del"), ns});
    made_.clear();
}
