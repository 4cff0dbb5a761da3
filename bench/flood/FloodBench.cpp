// The lobby under load, side by side with irssi: the same server (a process of this program on
// 127.0.0.1) sends the same floods to Skelmar's real window and session in this process and to
// irssi in a terminal, in one run:
//   chat     100 000 channel chat lines
//   names    a names burst of 10 000 nicks (and its 366), 10 000 JOIN, 10 000 PART
//   notices  20 000 game announcements from 32 hosts
// A flood's drain is the time from its first byte to the client's PONG for the PING the server
// sends right behind it. Skelmar answers a PING when it reads it, which can be a few thousand
// lines before it has shown them all, so its table also has the time until the chat view shows
// the line after the PING. Beside it: the longest stall of Skelmar's event loop, its memory
// idle and after a million chat lines, and whether every ping of the notices flood worked with
// at most 1024 open files. Usage: bench_flood [scale] (0.1 for a quick look); for profiling,
// SKELMAR_BENCH_ONLY=chat|chat-rest|names|notices runs one flood on Skelmar's side alone.
#include "FloodServer.h"
#include "FloodWorkloads.h"
#include "IrssiClient.h"
#include "Probes.h"
#include "ServerProcess.h"

#include "discovery/ThreadedNameLookup.h"
#include "lobby/LobbySession.h"
#include "lobby/LobbyTexts.h"
#include "platform/Dialogs.h"
#include "platform/ForeignWindows.h"
#include "platform/ProgramRunner.h"
#include "settings/Settings.h"
#include "common/SkelmarHome.h"
#include "core/SkelmarCore.h"
#include "settings/RegistryStore.h"
#include "common/SkelmarHome.h"
#include "core/SkelmarCore.h"
#include "settings/RegistryStore.h"
#include "shell/frmSkelmar.h"
#include "ui/SystemNotificationArea.h"
#include "ui/SystemNotificationArea.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace {
constexpr int kFloodTimeoutMs = 20 * 60 * 1000;
constexpr rlim_t kDesktopOpenFiles = 1024;

// Message boxes would wait for a click: the benchmark prints them and picks no folder.
class PrintedDialogs : public Dialogs {
public:
    void message(QWidget*, const QString& text, const QString&, Icon) override
    {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
    }
    std::optional<QString> pickFolder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
};

struct Figures {
    int lines = 0;
    double pongSeconds = 0;  // first byte to PONG
    double shownSeconds = 0; // first byte to the chat view showing the line after the PING
    double stallMs = 0;
};

double perSecond(int lines, double seconds) { return seconds > 0 ? lines / seconds : 0; }

bool limitOpenFiles()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    limit.rlim_cur = std::min(limit.rlim_max, kDesktopOpenFiles);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur == kDesktopOpenFiles;
}

// Skelmar's side: the real window (offscreen unless QT_QPA_PLATFORM says otherwise) with its
// session; names are looked up by the program's threaded lookup and hosts pinged by its ping
// engine, at the real loopback addresses the floods name.
class SkelmarSide {
public:
    SkelmarSide()
        : core_(settings_, CoreServices{lookup_, pings_, dialogs_, *windows_, runner_, *store_, configuration_, tray_, nullptr, std::nullopt, nullptr, {}})
        , window_(core_)
    {
        window_.endProcess = [] {};
        window_.Form_Load(QString());
        window_.txtNick->setText(flood::kSkelmarNick);
        window_.show();
        // The line behind each PING says when everything before it is in the chat view; the
        // view takes a turn's lines at the end of the turn, so the time is taken after it.
        // Channel lines reach the chat view through the window's lobby texts.
        auto* texts = core_.findChild<LobbyTexts*>(QStringLiteral("lobbyTexts"));
        QObject::connect(texts, &LobbyTexts::chatLine, &window_, [this](const QString& text) {
            // Checked cheaply: this runs for every chat line of the floods.
            if (!text.endsWith(QLatin1String(" done")) || !text.contains(QLatin1String("> drain ")))
                return;
            const int id = text.section(u' ', -2, -2).toInt();
            QMetaObject::invokeMethod(&window_, [this, id] { shownNs_[id] = steadyNs(); }, Qt::QueuedConnection);
        });
    }

    bool logIn(ServerProcess& server)
    {
        LobbyLogin login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = server.port();
        login.channel = QString::fromLatin1(flood::kChannel);
        login.channelKey = QString::fromLatin1(flood::kChannelKey);
        login.nick = flood::kSkelmarNick;
        login.countryCode = QStringLiteral("4C");
        login.releaseCode = QStringLiteral("2");
        core_.session().open(login);
        return server.waitJoined(flood::kSkelmarNick, 20000) &&
               waitUntil([this] { return window_.chatText().contains(QStringLiteral(" has joined")); }, 20000);
    }

    std::optional<Figures> run(ServerProcess& server, const QString& workload)
    {
        stalls_.restart();
        const std::optional<Drain> drain = server.flood(flood::kSkelmarNick, workload, kFloodTimeoutMs);
        if (!drain)
            return std::nullopt;
        if (!waitUntil([&] { return shownNs_.count(drain->id) > 0; }, kFloodTimeoutMs))
            return std::nullopt;
        stalls_.stop();
        return Figures{drain->lines, drain->seconds(), (shownNs_[drain->id] - drain->startNs) / 1e9, stalls_.longestMs()};
    }

    void settle(int ms) { waitUntil([] { return false; }, ms); }
    bool timeStamped() const { return settings_.timeStamps(); }
    CountingPings& pings() { return pings_; }

private:
    std::unique_ptr<RegistryStore> store_ = createSystemRegistryStore(skelmarHome());
    Configuration configuration_ = Configuration::ofHome(skelmarHome());
    Settings settings_{*store_};
    ThreadedNameLookup lookup_;
    CountingPings pings_;
    PrintedDialogs dialogs_;
    std::unique_ptr<ForeignWindows> windows_ = makeNativeForeignWindows();
    DetachedProgramRunner runner_{configuration_};
    SystemNotificationArea tray_{QIcon(), QIcon()};
    SkelmarCore core_;
    frmSkelmar window_;
    StallProbe stalls_;
    std::map<int, qint64> shownNs_;
};

void printRow(const char* name, const Figures& skelmar, const std::optional<Drain>& irssi)
{
    const double irssiRate = irssi ? perSecond(irssi->lines, irssi->seconds()) : 0;
    const double shownRate = perSecond(skelmar.lines, skelmar.shownSeconds);
    std::printf("| %-9s | %7d | %12.0f | %12.0f | %12.0f | %6.2f | %8.1f |\n", name, skelmar.lines,
                perSecond(skelmar.lines, skelmar.pongSeconds), shownRate, irssiRate,
                irssiRate > 0 ? shownRate / irssiRate : 0.0, skelmar.stallMs);
}

int fail(const QString& what)
{
    std::fprintf(stderr, "bench_flood: %s\n", qPrintable(what));
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    const double scale = argc > 2 && QByteArray(argv[1]) == "serve" ? QByteArray(argv[2]).toDouble()
                         : argc > 1                                 ? QByteArray(argv[1]).toDouble()
                                                                    : 1.0;
    if (scale <= 0)
        return fail(QStringLiteral("the scale must be a number above 0"));
    if (argc > 1 && QByteArray(argv[1]) == "serve") {
        QCoreApplication app(argc, argv);
        return runFloodServer(scale);
    }
    // A desktop's limit of open files, for this process and what it starts.
    if (!limitOpenFiles())
        return fail(QStringLiteral("cannot set the limit of open files to %1").arg(kDesktopOpenFiles));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("SKELMAR_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);

    // For profiling: SKELMAR_BENCH_ONLY=WORKLOAD runs that one on Skelmar's side alone.
    const QString only = qEnvironmentVariable("SKELMAR_BENCH_ONLY");
    ServerProcess server;
    if (!server.start(QCoreApplication::applicationFilePath(), scale))
        return fail(server.why());

    std::map<QString, Figures> skelmar;
    qint64 idleKiB = 0;
    qint64 floodedKiB = 0;
    int pingsAsked = 0, pingsAnswered = 0, pingsMeasured = 0;
    QStringList pingNotices;
    bool stamped = false;
    {
        SkelmarSide side;
        if (!side.logIn(server))
            return fail(QStringLiteral("Skelmar did not log in to the benchmark's server"));
        stamped = side.timeStamped();
        side.settle(1500);
        idleKiB = residentKiB();
        for (const QString& workload : {QStringLiteral("chat"), QStringLiteral("chat-rest"), QStringLiteral("names"),
                                       QStringLiteral("notices")}) {
            if (!only.isEmpty() && workload != only)
                continue;
            if (workload == QStringLiteral("notices"))
                side.pings().reset();
            const std::optional<Figures> figures = side.run(server, workload);
            if (!figures)
                return fail(QStringLiteral("Skelmar's %1 flood did not drain: %2").arg(workload, server.why()));
            skelmar[workload] = *figures;
            if (workload == QStringLiteral("chat-rest")) {
                side.settle(1000);
                floodedKiB = residentKiB();
            }
        }
        pingsAsked = side.pings().asked;
        pingsAnswered = side.pings().answered;
        pingsMeasured = side.pings().measured;
        pingNotices = side.pings().notices;
    }

    if (!only.isEmpty()) {
        const Figures& f = skelmar[only];
        std::printf("Skelmar %s: %d lines, %.0f lines/s to PONG, %.0f all shown, longest stall %.1f ms, RSS idle %.1f MB, "
                    "after %.1f MB\n",
                    qPrintable(only), f.lines, perSecond(f.lines, f.pongSeconds), perSecond(f.lines, f.shownSeconds),
                    f.stallMs, idleKiB / 1024.0, residentKiB() / 1024.0);
        return 0;
    }
    std::map<QString, std::optional<Drain>> irssi;
    IrssiClient client;
    if (!client.start(server.port(), flood::kIrssiNick))
        return fail(client.why());
    if (!server.waitJoined(flood::kIrssiNick, 30000))
        return fail(QStringLiteral("irssi did not join the benchmark's channel"));
    for (const QString& workload : {QStringLiteral("chat"), QStringLiteral("names"), QStringLiteral("notices")}) {
        irssi[workload] = server.flood(flood::kIrssiNick, workload, kFloodTimeoutMs);
        if (!irssi[workload])
            return fail(QStringLiteral("irssi's %1 flood did not drain: %2").arg(workload, server.why()));
    }
    client.stop();

    const char* rule = "+-----------+---------+--------------+--------------+--------------+--------+----------+\n";
    std::printf("Skelmar: the real window and session, QT_QPA_PLATFORM=%s, time stamps %s; names looked up and hosts "
                "pinged at the real 127.0.0.x\naddresses; irssi in a tmux terminal. Scale %g.\n",
                qgetenv("QT_QPA_PLATFORM").constData(), stamped ? "on" : "off", scale);
    std::printf("%s| workload  |   lines | Skelmar l/s  | Skelmar l/s  |  irssi l/s   | ratio  | longest  |\n"
                "|           |         | to PONG      | all shown    |  to PONG     | shown/ | stall ms |\n"
                "|           |         |              |              |              | irssi  |          |\n%s",
                rule, rule);
    printRow("chat", skelmar["chat"], irssi["chat"]);
    printRow("names", skelmar["names"], irssi["names"]);
    printRow("notices", skelmar["notices"], irssi["notices"]);
    std::printf("%s", rule);
    std::printf("| longest stall during the chat flood (5 ms QTimer in the window's thread, lateness): %8.1f ms |\n",
                skelmar["chat"].stallMs);
    std::printf("| RSS (VmRSS) idle after login %7.1f MB, after %7d chat lines %7.1f MB: %+7.1f MB   |\n",
                idleKiB / 1024.0, skelmar["chat"].lines + skelmar["chat-rest"].lines, floodedKiB / 1024.0,
                (floodedKiB - idleKiB) / 1024.0);
    std::printf("| notices under ulimit -n %4d: pings all answered: %-3s (%d asked, %d answered, %d with a time) |\n",
                int(kDesktopOpenFiles), pingsAsked > 0 && pingsAnswered == pingsAsked && pingsMeasured == pingsAsked ? "yes" : "no",
                pingsAsked, pingsAnswered, pingsMeasured);
    std::printf("%s", rule);
    for (const QString& notice : pingNotices)
        std::printf("ping notice: %s\n", qPrintable(notice));
    return 0;
}
