// How fast received lobby lines go through the reader, the dispatcher, the user list and the
// chat view of the real main window (offscreen). A peer on 127.0.0.1 plays the server:
//   1. a names burst of 10 000 nicks,
//   2. 10 000 JOIN and PART lines (every JOIN is looked up and pinged; the pings here answer at
//      once, so what is measured is the window's own work),
//   3. 100 000 channel chat lines.
// Prints lines per second for each. Usage: bench_lobby_dispatch [scale], scale 1 by default
// (0.1 for a quick look).
#include "LobbyBenchParts.h"

#include "discovery/ThreadedNameLookup.h"
#include "ping/PingService.h"
#include "lobby/LobbySession.h"
#include "platform/ForeignWindows.h"
#include "platform/ProgramRunner.h"
#include "ui/DesktopDialogs.h"
#include "settings/Settings.h"
#include "core/SkelmarCore.h"
#include "settings/RegistryStore.h"
#include "core/SkelmarCore.h"
#include "settings/RegistryStore.h"
#include "shell/frmSkelmar.h"
#include "ui/SystemNotificationArea.h"
#include "ui/SystemNotificationArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using bench::InstantPings;
using bench::report;
using bench::runPhase;

namespace {
QString nickOf(int i) { return QStringLiteral("p%1").arg(i); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("SKELMAR_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const double scale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    const int nicks = int(10000 * scale);
    const int joinParts = int(10000 * scale);
    const int chatLines = int(100000 * scale);

    InstantPings pings;
    ThreadedNameLookup lookup;
    DesktopDialogs dialogs;
    const std::unique_ptr<ForeignWindows> windows = makeNativeForeignWindows();
    const Configuration configuration = Configuration::ofHome(home.path());
    DetachedProgramRunner runner(configuration);
    {
        const std::unique_ptr<RegistryStore> store = createSystemRegistryStore(home.path());
        Settings settings(*store);
        SystemNotificationArea tray{QIcon(), QIcon()};
        SkelmarCore core(settings, CoreServices{lookup, pings, dialogs, *windows, runner, *store, configuration, tray, nullptr, std::nullopt, nullptr, {}});
        frmSkelmar w(core);
        settings.setCheck(Settings::Check::TimeStamps, 0);
        w.txtNick->setText(QStringLiteral("me"));
        w.show();

        QTcpServer listener;
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
            return 1;
        }
        LobbyLogin login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = listener.serverPort();
        login.channel = QStringLiteral("#lobby");
        login.nick = QStringLiteral("me");
        core.session().open(login);
        while (!listener.hasPendingConnections() || !core.session().isConnected())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTcpSocket* server = listener.nextPendingConnection();
        // Each phase ends with a line of its own; the phase is over when the chat shows it.
        int phase = 0;
        const auto doneLine = [&] {
            return ":srv!s@127.0.0.1 PRIVMSG #lobby :phase " + QByteArray::number(++phase) + " done\r\n";
        };
        const auto phaseDone = [&] {
            return w.chatText().endsWith(QStringLiteral("<srv> phase %1 done\r\n").arg(phase));
        };

        // 1. The names burst, in lines of a size a server sends.
        QByteArray burst;
        int burstLines = 0;
        for (int i = 0; i < nicks;) {
            QByteArray line = ":irc.test.local 353 me = #lobby :";
            for (; i < nicks && line.size() < 480; ++i)
                line += (i % 7 == 0 ? "@" : "") + nickOf(i).toLatin1() + ' ';
            burst += line + "\r\n";
            ++burstLines;
        }
        burst += doneLine();
        report("names burst (353)", burstLines + 1, runPhase(*server, burst, phaseDone));
        std::printf("  user list: %d entries (%d nicks added)\n", w.lstUsers->model()->rowCount(), nicks);

        // 2. Users joining and leaving.
        QByteArray comings;
        for (int i = 0; i < joinParts / 2; ++i)
            comings += ":" + nickOf(nicks + i).toLatin1() + "!u@127.0.0.1 JOIN :#lobby\r\n";
        for (int i = 0; i < joinParts / 2; ++i)
            comings += ":" + nickOf(i * 2).toLatin1() + "!u@127.0.0.1 PART #lobby\r\n";
        comings += doneLine();
        report("JOIN/PART", joinParts + 1, runPhase(*server, comings, phaseDone));
        std::printf("  user list: %d entries, %s\n", w.lstUsers->model()->rowCount(), qPrintable(w.lblCount->text()));

        // 3. Channel chat.
        QByteArray chat;
        for (int i = 0; i < chatLines; ++i)
            chat += ":" + nickOf(i % 50).toLatin1() + "!u@127.0.0.1 PRIVMSG #lobby :line " + QByteArray::number(i) +
                    " of the chat benchmark, long enough to be a sentence\r\n";
        chat += doneLine();
        report("channel PRIVMSG", chatLines + 1, runPhase(*server, chat, phaseDone));
    }
    return 0;
}
