/*
 * Runs the lobby server process: a Server object accepts loopback TCP clients, greets each one
 * once it has sent both NICK and USER, and echoes its JOIN, which registers the nick in byNick_.
 * Commands come in on standard input through a socket notifier and are cut into lines for
 * command(). For a flood, command() looks up the nick's socket and startFlood() writes the
 * workload, then a PING carrying a drain token, then a chat line. When that client's PONG quoting
 * the token comes back, handle() prints the drained report with both steady-clock times and clears
 * the drain.
 */
#include "FloodServer.h"

#include "FloodWorkloads.h"
#include "Probes.h"

#include <QCoreApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <unistd.h>

namespace {
// Flushes after every line so that a parent reading this process's output through a pipe sees each
// report as soon as it is printed, not when a buffer fills.
void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The flood a client still owes a PONG for. An empty token means none is pending, which is how
// handle() ignores ordinary PONGs.
struct Drain {
    QByteArray token;
    int lines = 0;
    qint64 startNs = 0;
    QByteArray id;
};

// Login state per socket. greeted is set once, when user is true and the nick is non-empty, so the
// welcome burst goes out only once.
struct Client {
    QByteArray nick;
    bool user = false;
    bool greeted = false;
    Drain drain;
};

class Server : public QObject {
public:
    explicit Server(double scale)
        : scale_(scale)
    {
        connect(&listener_, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    ~Server() override
    {
        // The sockets are the listener's children and go after this: they must not call back.
        for (QTcpSocket* socket : clients_.keys())
            QObject::disconnect(socket, nullptr, this, nullptr);
    }

    // Port 0 lets the system pick a free port, which port() then reads and runFloodServer prints.
    bool listen() { return listener_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return listener_.serverPort(); }

    // Takes one line without its newline. "flood" needs exactly four words, so "flood me chat" is
    // reported as an unknown command; blank lines are ignored silently.
    void command(const QByteArray& text)
    {
        const QList<QByteArray> words = text.trimmed().split(' ');
        if (words.value(0) == "quit") {
            QCoreApplication::quit();
        } else if (words.value(0) == "flood" && words.size() == 4) {
            // byNick_ holds only clients whose JOIN was echoed, so a nick that is merely logged in
            // is reported as missing.
            QTcpSocket* socket = byNick_.value(words[1]);
            if (!socket) {
                say("error no client " + words[1]);
                return;
            }
            startFlood(*socket, words[2], words[3]);
        } else if (!text.trimmed().isEmpty()) {
            say("error unknown command " + text.trimmed());
        }
    }

private:
    FloodWorkload workload(const QByteArray& name) const
    {
        // chat and chat-rest split a million lines at scale 1: chat gets 100 000 and chat-rest the
        // other 900 000. At scale 0.5 they get 50 000 and 450 000.
        const int chatLines = int(100000 * scale_);
        if (name == "chat")
            return flood::chat(chatLines);
        if (name == "chat-rest")
            return flood::chat(int(1000000 * scale_) - chatLines);
        if (name == "names")
            return flood::names(scale_);
        if (name == "notices")
            return flood::notices(scale_);
        // Zero lines marks an unknown name for startFlood, so a scale small enough to make chat
        // zero lines is refused the same way.
        return {};
    }

    void startFlood(QTcpSocket& socket, const QByteArray& name, const QByteArray& id)
    {
        FloodWorkload w = workload(name);
        if (w.lines == 0) {
            say("error unknown workload " + name);
            return;
        }
        Client& c = clients_[&socket];
        // Replaces any drain still pending on this client, so a PONG for an earlier ID is then
        // ignored. The line count excludes the PING and the closing chat line.
        c.drain = Drain{"drain" + id, w.lines, 0, id};
        // The PING goes after the workload, so the client's PONG can come only once it has read
        // every line before it.
        w.bytes += "PING :" + c.drain.token + "\r\n";
        w.bytes += ":" + flood::kServerName + "!s@127.0.0.1 PRIVMSG " + flood::kChannel + " :drain " + id + " done\r\n";
        // Taken just before the write, so startNs is the moment the first byte is handed to the
        // socket.
        c.drain.startNs = steadyNs();
        socket.write(w.bytes);
    }

    void accept()
    {
        // Loops because one newConnection signal can stand for several pending connections.
        while (QTcpSocket* socket = listener_.nextPendingConnection()) {
            clients_.insert(socket, Client{});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(*socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                Client c = clients_.take(socket);
                // The nick entry is removed only while it still points at this socket, so a newer
                // client that took the same nick keeps its entry.
                if (byNick_.value(c.nick) == socket)
                    byNick_.remove(c.nick);
                // deleteLater rather than delete, because this runs inside the socket's own
                // signal.
                socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket& socket)
    {
        // Only whole lines are handled. A partial line stays buffered in the socket until a later
        // readyRead completes it.
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine().trimmed();
            handle(socket, line);
        }
    }

    void send(QTcpSocket& socket, const QByteArray& line) { socket.write(line + "\r\n"); }

    void handle(QTcpSocket& socket, const QByteArray& line)
    {
        Client& c = clients_[&socket];
        const QList<QByteArray> words = line.split(' ');
        const QByteArray command = words.value(0).toUpper();
        const QByteArray& server = flood::kServerName;
        if (command == "PONG") {
            // Only a PONG that contains the pending token ends a drain. For ID 7 the token is
            // "drain7".
            if (!c.drain.token.isEmpty() && line.contains(c.drain.token)) {
                say("drained " + c.drain.id + ' ' + QByteArray::number(c.drain.lines) + ' ' +
                    QByteArray::number(c.drain.startNs) + ' ' + QByteArray::number(steadyNs()));
                c.drain = Drain{};
            }
        } else if (command == "PING") {
            // Echoes the PING's argument back with its colons removed: "PING :abc" gets
            // ":bench.local PONG bench.local :abc".
            send(socket, ":" + server + " PONG " + server + " :" + line.mid(line.indexOf(' ') + 1).replace(":", ""));
        } else if (command == "CAP" && words.value(1).toUpper() == "LS") {
            send(socket, ":" + server + " CAP * LS :");
        } else if (command == "NICK") {
            // Accepts both "NICK me" and "NICK :me", dropping the leading colon.
            c.nick = words.value(1).startsWith(':') ? words.value(1).mid(1) : words.value(1);
        } else if (command == "USER") {
            c.user = true;
        } else if (command == "JOIN" && c.greeted) {
            // No names list here: the names workload brings the channel's list, which a client
            // takes in only once per join.
            send(socket, ":" + c.nick + "!u@127.0.0.1 JOIN :" + flood::kChannel);
            // Only here does the nick become a flood target. A JOIN that comes before the greeting
            // is ignored.
            byNick_.insert(c.nick, &socket);
            say("joined " + c.nick);
        }
        // Checked after every command, so the greeting goes out on whichever of NICK or USER
        // arrives second, in either order.
        if (!c.greeted && c.user && !c.nick.isEmpty()) {
            c.greeted = true;
            const QByteArray to = " " + c.nick + " ";
            for (const QByteArray& reply :
                 {"001" + to + ":Welcome to the benchmark lobby", "002" + to + ":Your host is " + server,
                  "003" + to + ":This server was created today", "004" + to + server + " bench o o",
                  "375" + to + ":- " + server + " Message of the day -", "372" + to + ":- a lobby for benchmarks",
                  "376" + to + ":End of MOTD command"})
                send(socket, ":" + server + ' ' + reply);
        }
    }

    double scale_;
    QTcpServer listener_;
    QHash<QTcpSocket*, Client> clients_;
    QHash<QByteArray, QTcpSocket*> byNick_;
};
} // namespace

int runFloodServer(double scale)
{
    Server server(scale);
    if (!server.listen()) {
        say("error cannot listen on 127.0.0.1");
        return 1;
    }
    say("listening " + QByteArray::number(server.port()));
    // Reading standard input through a notifier lets commands arrive inside the same event loop as
    // the socket traffic.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &server, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of file or a read error ends the server.
        if (n <= 0) {
            QCoreApplication::quit(); // the benchmark has gone
            return;
        }
        // Input may arrive in pieces or with several commands at once. pending keeps any partial
        // line until its newline comes.
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray commandLine = pending.left(end);
            pending.remove(0, end + 1);
            server.command(commandLine);
        }
    });
    return QCoreApplication::exec();
}
