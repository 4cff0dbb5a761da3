#include "LocalServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSet>
#include <QThread>

#include <unistd.h>

namespace localservers {

bool writeServerFile(const QString& path, const QByteArray& content)
{
    // mkpath creates every missing parent folder, so put("a/b/c.txt") works on an empty folder;
    // its result is not checked because a failed mkpath makes the open below fail anyway.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as failure; the permissions are still set so a partly written file is
    // readable, but false is returned.
    const bool ok = f.write(content) == content.size();
    f.close();
    // ngircd and tinyproxy drop to "nobody" when run as root: they must still read their files.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return ok;
}

namespace {
void openUp(const QTemporaryDir& dir)
{
    // Mode 0755 on the folder itself: without the execute bits for group and other, a server that
    // dropped to another user could not reach the files inside even though each file is readable.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
}

bool startAndWait(QProcess& process, const QString& program, const QStringList& args, quint16 port, QString& why)
{
    // Either lookup is enough: a name found on PATH or a path that is itself executable; the
    // absolute paths used below pass through the second test.
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo(program).isExecutable()) {
        why = program + QStringLiteral(" is not installed (scripts/deps installs it)");
        return false;
    }
    // Merging stderr into stdout lets the failure message below show whatever the program printed,
    // errors included, from one channel.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        why = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    // Started is not ready: the process may still be reading its configuration, or may exit
    // because the port is taken; the readAll of up to 2000 bytes puts its own explanation into
    // why.
    if (!waitForPort(port)) {
        why = program + QStringLiteral(" does not accept connections on port ") + QString::number(port) +
              QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll().left(2000));
        return false;
    }
    return true;
}

// The inodes of the sockets listening on 127.0.0.1:port, from the kernel's table.
QSet<QByteArray> listeningInodes(quint16 port)
{
    QSet<QByteArray> inodes;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return inodes;
    // Builds the local-address column as the table writes it, with the port in upper-case hex
    // padded to four digits: port 6667 gives "0100007F:1A0B", port 80 gives "0100007F:0050".
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // The first line holds the column titles, not a socket, and is skipped before the loop.
    table.readLine(); // the header
    for (QByteArray line = table.readLine(); !line.isEmpty(); line = table.readLine()) {
        // simplified() folds the padding spaces between columns, so split(' ') yields the columns
        // in order; field 1 is the local address, 3 the state and 9 the inode.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        if (fields.size() > 9 && fields[1] == local && fields[3] == "0A")
            inodes.insert(fields[9]);
    }
    return inodes;
}

// Whether process `pid` holds the socket listening on 127.0.0.1:port: a server that found its
// port taken by another test's server must not pass for that one.
bool holdsListeningSocket(qint64 pid, quint16 port)
{
    // The set is read before the fd folder is scanned; if the table cannot be opened it is empty
    // and no descriptor can match, so the process is judged not to hold the port.
    const QSet<QByteArray> inodes = listeningInodes(port);
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray target = QFile::symLinkTarget(fds.filePath(fd)).toLocal8Bit();
        // QFile resolves "socket:[inode]" against the folder: only the last part counts.
        const qsizetype open = target.lastIndexOf("socket:[");
        // Takes the digits between "socket:[" and the closing bracket: for "socket:[12345]" open
        // is 0 and size 14, so mid(8, 5) gives "12345".
        if (open >= 0 && target.endsWith(']') && inodes.contains(target.mid(open + 8, target.size() - open - 9)))
            return true;
    }
    return false;
}

void stopProcess(QProcess& process)
{
    // On Unix kill() sends SIGKILL, so the server gets no chance to clean up, as a crash; the wait
    // of up to five seconds reaps it so the port is released before a new attempt.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}
} // namespace

quint16 freePort()
{
    // The probe listens on port 0 so the system picks one, and it stops listening when it goes out
    // of scope; 0 is returned when even that fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool waitForPort(quint16 port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Each round waits up to 200 ms for the connection and then 20 ms, so the default 10000 ms
    // gives roughly 45 attempts.
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200)) {
            // The probe connection is dropped at once so it does not take one of the server's
            // client slots.
            s.abort();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

// The folder is opened up here, before any file is written into it, so every subclass gets it.
LocalServer::LocalServer() { openUp(dir_); }
LocalServer::~LocalServer() { kill(); }

bool LocalServer::launch(const QString& program, const std::function<std::optional<QStringList>(quint16)>& prepare)
{
    // A free port is only free when asked: another test may bind it before this server does.
    // The server must be seen holding it, or it is started again on another one.
    constexpr int kAttempts = 5;
    // A new port is asked for on every attempt and prepare runs again, because the configuration
    // file names the port.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        port_ = freePort();
        const std::optional<QStringList> arguments = prepare(port_);
        // A prepare or start failure ends launch at once without retrying; only losing the port to
        // another program leads to a new attempt.
        if (!arguments || !startAndWait(process_, program, *arguments, port_, why_))
            return false;
        if (holdsListeningSocket(process_.processId(), port_))
            return true;
        why_ = program + QStringLiteral(" did not get port ") + QString::number(port_) +
               QStringLiteral(": another program listens on it");
        // The server that lost the race is killed before the next try so two copies never run;
        // after the fifth loss why_ keeps the last port's message.
        stopProcess(process_);
    }
    return false;
}

void LocalServer::kill() { stopProcess(process_); }

Ngircd::Ngircd() : Ngircd(Options{}) {}
Ngircd::Ngircd(Options options) : options_(std::move(options)) {}

bool Ngircd::start()
{
    // The lambda captures this so configure can write into this server's folder and set why_.
    return launch(QStringLiteral("/usr/sbin/ngircd"), [this](quint16 port) { return configure(port); });
}

std::optional<QStringList> Ngircd::configure(quint16 port)
{
    const QString motd = dir_.filePath(QStringLiteral("motd.txt"));
    const QString conf = dir_.filePath(QStringLiteral("ngircd.conf"));
    QString text = QStringLiteral("[Global]\n"
                                  "\tName = irc.test.local\n\tInfo = test lobby\n"
                                  "\tAdminInfo1 = test\n\tAdminInfo2 = test\n\tAdminEMail = test@localhost\n"
                                  "\tListen = 127.0.0.1\n\tPorts = %1\n\tMotdFile = %2\n")
                       .arg(port)
                       .arg(motd);
    // The Password line is written only when one is set, so an empty password gives a server open
    // to any client.
    if (!options_.password.isEmpty())
        text += QStringLiteral("\tPassword = %1\n").arg(options_.password);
    text += QStringLiteral("[Limits]\n\tMaxConnections = 0\n\tMaxConnectionsIP = 0\n\tMaxJoins = 0\n"
                           "\tMaxPenaltyTime = 0\n\tMaxNickLength = 9\n"
                           "[Options]\n\tDNS = %1\n\tIdent = no\n\tPAM = no\n\tOperCanUseMode = yes\n"
                           // An operator for tests that need channel operator powers (KICK).
                           "[Operator]\n\tName = testop\n\tPassword = testop\n")
                .arg(options_.dns ? QStringLiteral("yes") : QStringLiteral("no"));
    if (!options_.channel.isEmpty()) {
        text += QStringLiteral("[Channel]\n\tName = %1\n").arg(options_.channel);
        // The channel is preset with +tn, plus +k and the key when one is given: the default key
        // "abc" gives "Modes = +tnk abc".
        text += options_.key.isEmpty() ? QStringLiteral("\tModes = +tn\n")
                                       : QStringLiteral("\tModes = +tnk %1\n").arg(options_.key);
    }
    if (!writeServerFile(motd, "Welcome to the test lobby.\n") || !writeServerFile(conf, text.toUtf8())) {
        why_ = QStringLiteral("cannot write the ngircd configuration");
        return std::nullopt;
    }
    // Its log goes to the process channel, which is read only on failure: bounded by the pipe.
    return QStringList{QStringLiteral("-n"), QStringLiteral("-f"), conf};
}

Inspircd::Inspircd() : Inspircd(Options{}) {}
Inspircd::Inspircd(Options options) : options_(std::move(options)) {}

bool Inspircd::start()
{
    return launch(QStringLiteral("/usr/sbin/inspircd"), [this](quint16 port) { return configure(port); });
}

std::optional<QStringList> Inspircd::configure(quint16 port)
{
    const QString motd = dir_.filePath(QStringLiteral("motd.txt"));
    const QString conf = dir_.filePath(QStringLiteral("inspircd.conf"));
    QString text = QStringLiteral("<server name=\"irc.test.local\" description=\"test lobby\" network=\"TestLobby\">\n"
                                  "<admin name=\"test\" nick=\"test\" email=\"test@localhost\">\n"
                                  "<bind address=\"127.0.0.1\" port=\"%1\" type=\"clients\">\n"
                                  "<files motd=\"%2\">\n")
                       .arg(port)
                       .arg(motd);
    // One class for the loopback clients: many players behind one address, no lookups that
    // would wait for a resolver, and a command rate no test burst reaches.
    text += QStringLiteral("<connect name=\"lobby\" allow=\"127.0.0.1\" %1timeout=\"20\" pingfreq=\"2m\" "
                           "hardsendq=\"4M\" softsendq=\"1M\" recvq=\"64K\" threshold=\"100000\" "
                           "commandrate=\"1000000\" fakelag=\"no\" localmax=\"1000\" globalmax=\"1000\" "
                           "resolvehostnames=\"no\" useident=\"no\" limit=\"5000\" maxchans=\"20\">\n")
                .arg(options_.password.isEmpty() ? QString() : QStringLiteral("password=\"%1\" ").arg(options_.password));
    if (!options_.channel.isEmpty()) {
        text += QStringLiteral("<module name=\"permchannels\">\n");
        text += QStringLiteral("<permchannels channel=\"%1\" modes=\"%2\" topic=\"\">\n")
                    .arg(options_.channel,
                         options_.key.isEmpty() ? QStringLiteral("nt") : QStringLiteral("ntk ") + options_.key);
    }
    if (!writeServerFile(motd, "Welcome to the test lobby.\n") || !writeServerFile(conf, text.toUtf8())) {
        why_ = QStringLiteral("cannot write the InspIRCd configuration");
        return std::nullopt;
    }
    QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--nopid"), QStringLiteral("--nolog"),
                          QStringLiteral("--config=") + conf};
    // Checked on the effective user id, so the flag is added exactly when the test runs as root.
    if (geteuid() == 0)
        arguments << QStringLiteral("--runasroot");
    return arguments;
}

bool HttpServer::put(const QString& path, const QByteArray& body)
{
    // A leading slash is kept as given and otherwise added: "a/b.txt" and "/a/b.txt" both land at
    // the folder's path plus "/a/b.txt".
    return writeServerFile(dir_.path() + (path.startsWith(u'/') ? path : u'/' + path), body);
}

bool HttpServer::start()
{
    return launch(QStringLiteral("/usr/bin/python3"), [this](quint16 port) {
        // The folder is served directly through --directory; it must be passed because the process
        // does not start in it.
        return std::optional<QStringList>({QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                                           QStringLiteral("127.0.0.1"), QString::number(port),
                                           QStringLiteral("--directory"), dir_.path()});
    });
}

bool Tinyproxy::start()
{
    return launch(QStringLiteral("/usr/bin/tinyproxy"), [this](quint16 port) -> std::optional<QStringList> {
        const QString conf = dir_.filePath(QStringLiteral("tinyproxy.conf"));
        const QString text = QStringLiteral("User nobody\nGroup nogroup\nListen 127.0.0.1\nPort %1\nTimeout 60\n"
                                            "MaxClients 50\nAllow 127.0.0.1\nLogLevel Error\n")
                                 .arg(port);
        if (!writeServerFile(conf, text.toUtf8())) {
            why_ = QStringLiteral("cannot write the tinyproxy configuration");
            return std::nullopt;
        }
        // -d keeps tinyproxy in the foreground so the QProcess tracks the proxy itself.
        return QStringList{QStringLiteral("-d"), QStringLiteral("-c"), conf};
    });
}

} // namespace localservers
