/*
 * Starts irssi in a detached tmux session on a tmux server of its own. Before that, it writes a
 * configuration into the temporary home that points irssi at the benchmark server's port, with the
 * channel, key and nick. start() fails, with the reason kept in why_, if either program is
 * missing, if the configuration cannot be written, or if tmux does not succeed. stop(), which the
 * destructor also calls, kills that tmux server once.
 */
#include "IrssiClient.h"

#include "FloodWorkloads.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// Servers, the channel with its key and the nick; nothing else differs from a fresh install.
QByteArray configFor(quint16 port, const QString& nick)
{
    return "servers = (\n"
           "  { address = \"127.0.0.1\"; chatnet = \"bench\"; port = \"" +
           QByteArray::number(port) +
           "\"; use_tls = \"no\"; autoconnect = \"yes\"; }\n"
           ");\n"
           "chatnets = { bench = { type = \"IRC\"; }; };\n"
           "channels = (\n"
           "  { name = \"" +
           flood::kChannel + "\"; chatnet = \"bench\"; autojoin = \"yes\"; password = \"" + flood::kChannelKey +
           "\"; }\n"
           ");\n"
           "settings = {\n"
           "  core = { real_name = \"bench\"; user_name = \"bench\"; nick = \"" +
           nick.toLatin1() +
           "\"; };\n"
           "};\n";
}

// Waits up to 10 seconds. It succeeds only if the program finished in time, exited normally and
// returned 0. When output is given, it receives stdout and stderr merged and trimmed, and start()
// uses that as the failure reason.
bool run(const QStringList& command, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    const bool finished = p.waitForFinished(10000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

IrssiClient::~IrssiClient() { stop(); }

bool IrssiClient::start(quint16 port, const QString& nick)
{
    const QString irssi = QStandardPaths::findExecutable(QStringLiteral("irssi"));
    const QString tmux = QStandardPaths::findExecutable(QStringLiteral("tmux"));
    if (irssi.isEmpty() || tmux.isEmpty()) {
        why_ = QStringLiteral("irssi or tmux is not installed: run scripts/deps --bench");
        return false;
    }
    QFile config(home_.filePath(QStringLiteral("config")));
    // The temporary directory may not have been created, so isValid() is checked before its path
    // is used.
    if (!home_.isValid() || !config.open(QIODevice::WriteOnly) || config.write(configFor(port, nick)) < 0) {
        why_ = QStringLiteral("cannot write irssi's configuration in ") + home_.path();
        return false;
    }
    config.close();
    // Putting this process's id in the socket name gives concurrent runs separate tmux servers.
    // "-f /dev/null" keeps any user tmux configuration out.
    socketName_ = QStringLiteral("skelmar-bench-%1").arg(::getpid());
    QString output;
    // A terminal of a common size; TERM as tmux sets it.
    if (!run({tmux, QStringLiteral("-L"), socketName_, QStringLiteral("-f"), QStringLiteral("/dev/null"),
              QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-x"), QStringLiteral("160"),
              QStringLiteral("-y"), QStringLiteral("48"), irssi, QStringLiteral("--home=") + home_.path()},
             &output)) {
        why_ = QStringLiteral("tmux could not start irssi: ") + output;
        return false;
    }
    // Set only after tmux has started, so stop() only kills a server that this object started.
    running_ = true;
    return true;
}

void IrssiClient::stop()
{
    if (!running_)
        return;
    // Cleared first, so a later stop(), such as the one in the destructor, does nothing. The
    // result of kill-server is not checked.
    running_ = false;
    run({QStringLiteral("tmux"), QStringLiteral("-L"), socketName_, QStringLiteral("kill-server")});
}
