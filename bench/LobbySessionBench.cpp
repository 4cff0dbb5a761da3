// How fast received lobby lines go through the headless session: the reader, the ordered
// queue, the lookups and pings, the dispatch and the signals, without any window. The same
// workloads as bench_lobby_dispatch, sent by a peer on 127.0.0.1 that plays the server:
//   1. a names burst of 10 000 nicks,
//   2. 10 000 JOIN and PART lines (every JOIN is looked up by the program's threaded lookup,
//      which answers dotted addresses at once, and pinged; the pings here answer at once),
//   3. 100 000 channel chat lines.
// Prints lines per second for each. Usage: bench_lobby_session [scale], scale 1 by default.
#include "LobbyBenchParts.h"

#include "discovery/ThreadedNameLookup.h"
#include "ping/PingService.h"
#include "lobby/LobbySession.h"
#include "lobby/LobbyTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using bench::InstantPings;
using bench::report;
using bench::runPhase;

namespace {
QByteArray nickOf(int i) { return "p" + QByteArray::number(i); }

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    const int nicks = int(10000 * scale);
    const int joinParts = int(10000 * scale);
    const int chatLines = int(100000 * scale);

    ThreadedNameLookup lookup;
    InstantPings pings;
    LobbySession session(lookup, pings, Configuration::ofHome(home.path()));
    LobbyTexts texts(session, Configuration::ofHome(home.path())); // first to hear the session, as in the window

    // What a window would follow: counts, so nothing is optimised away.
    qsizetype namesSeen = 0;
    int joins = 0;
    int leaves = 0;
    QString lastChat;
    QObject::connect(&session, &LobbySession::namesReceived, [&](const QStringList& n) { namesSeen += n.size(); });
    QObject::connect(&session, &LobbySession::userJoined, [&] { ++joins; });
    QObject::connect(&session, &LobbySession::userLeft, [&] { ++leaves; });
    QObject::connect(&texts, &LobbyTexts::chatLine, [&](const QString& text, ChatLineKind) { lastChat = text; });

    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    LobbyLogin login;
    login.host = QStringLiteral("127.0.0.1");
    login.port = listener.serverPort();
    login.channel = QStringLiteral("#lobby");
    login.channelKey = QStringLiteral("abc");
    login.nick = QStringLiteral("me");
    login.countryCode = QStringLiteral("-");
    login.releaseCode = QStringLiteral("2");
    session.open(login);
    while (!listener.hasPendingConnections() || !session.isConnected())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QTcpSocket* server = listener.nextPendingConnection();

    // Each phase ends with a line of its own; the phase is over when the session shows it.
    int phase = 0;
    const auto doneLine = [&] { return ":srv!s@127.0.0.1 PRIVMSG #lobby :phase " + QByteArray::number(++phase) + " done\r\n"; };
    const auto phaseDone = [&] { return lastChat == QStringLiteral("<srv> phase %1 done").arg(phase); };

    QByteArray burst;
    int burstLines = 0;
    for (int i = 0; i < nicks;) {
        QByteArray line = ":irc.test.local 353 me = #lobby :";
        for (; i < nicks && line.size() < 480; ++i)
            line += (i % 7 == 0 ? "@" : "") + nickOf(i) + ' ';
        burst += line + "\r\n";
        ++burstLines;
    }
    burst += doneLine();
    report("names burst (353)", burstLines + 1, runPhase(*server, burst, phaseDone));
    std::printf("  names handed on: %lld\n", static_cast<long long>(namesSeen));

    QByteArray comings;
    for (int i = 0; i < joinParts / 2; ++i)
        comings += ":" + nickOf(nicks + i) + "!u@127.0.0.1 JOIN :#lobby\r\n";
    for (int i = 0; i < joinParts / 2; ++i)
        comings += ":" + nickOf(i * 2) + "!u@127.0.0.1 PART #lobby\r\n";
    comings += doneLine();
    report("JOIN/PART", joinParts + 1, runPhase(*server, comings, phaseDone));
    std::printf("  joins %d, leaves %d\n", joins, leaves);

    QByteArray chat;
    for (int i = 0; i < chatLines; ++i)
        chat += ":" + nickOf(i % 50) + "!u@127.0.0.1 PRIVMSG #lobby :line " + QByteArray::number(i) +
                " of the chat benchmark, long enough to be a sentence\r\n";
    chat += doneLine();
    report("channel PRIVMSG", chatLines + 1, runPhase(*server, chat, phaseDone));
    return 0;
}
