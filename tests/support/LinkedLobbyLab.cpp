/*
 * Runs several ngircd servers on separate local addresses, linked into one IRC network, and reruns
 * a single test in a child process that has its own /etc/hosts. LinkedLobby picks one port that is
 * free on every address and makes one LabServer per address, with all the other addresses as its
 * peers. It then starts the servers in order and asks each with LINKS until every server name
 * shows. LabServer owns its configuration folder and its ngircd process, and freeze and thaw stop
 * and resume that process with signals. privateHostsRun sets an environment variable in the child,
 * and insidePrivateHosts reads it there.
 */
#include "LinkedLobbyLab.h"

#include "LocalServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace linkedlab {

namespace {
constexpr char kInsideVariable[] = "SKELMAR_TEST_PRIVATE_HOSTS";

// A single connect attempt with a 200 ms limit; abort closes the socket without waiting.
bool accepts(const QString& address, quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress(address), port);
    const bool ok = s.waitForConnected(200);
    s.abort();
    return ok;
}
} // namespace

quint16 freePortOn(const QStringList& addresses)
{
    // freePort supplies a candidate, and up to 50 are tried until one can also be bound on every
    // given address. Each QTcpServer closes at the end of its loop pass, so the port is free again
    // on return. A 0 from freePort fails at once, and 0 is returned when no candidate worked.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint16 port = localservers::freePort();
        bool freeEverywhere = port != 0;
        for (const QString& a : addresses) {
            QTcpServer probe;
            freeEverywhere = freeEverywhere && probe.listen(QHostAddress(a), port);
        }
        if (freeEverywhere)
            return port;
    }
    return 0;
}

LabServer::LabServer(QString address, quint16 port, QStringList peers, bool passive)
    : address_(std::move(address)), port_(port), peers_(std::move(peers)), passive_(passive)
{
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

LabServer::~LabServer()
{
    thaw();
    kill();
}

QString LabServer::name() const { return QStringLiteral("lab-%1.test.local").arg(address_.section(u'.', 3, 3)); }

bool LabServer::start()
{
    const QString motd = dir_.filePath(QStringLiteral("motd.txt"));
    const QString conf = dir_.filePath(QStringLiteral("ngircd.conf"));
    // Each server listens only on its own address, so all servers of one lobby can share a port;
    // the nine-character nick limit set here is one the probe nicks below stay within.
    QString text = QStringLiteral("[Global]\n\tName = %1\n\tInfo = lab lobby\n\tAdminInfo1 = lab\n\tAdminInfo2 = lab\n"
                                  "\tAdminEMail = lab@localhost\n\tListen = %2\n\tPorts = %3\n\tMotdFile = %4\n"
                                  "\tPassword = vell\n"
                                  "[Limits]\n\tMaxConnections = 0\n\tMaxConnectionsIP = 0\n\tMaxJoins = 0\n"
                                  "\tMaxPenaltyTime = 0\n\tMaxNickLength = 9\n\tPingTimeout = 10\n\tPongTimeout = 10\n"
                                  "\tConnectRetry = 5\n"
                                  "[Options]\n\tDNS = no\n\tIdent = no\n\tPAM = no\n\tOperCanUseMode = yes\n"
                                  "[Operator]\n\tName = testop\n\tPassword = testop\n"
                                  "[Channel]\n\tName = #lobby\n\tModes = +tnk abc\n")
                       .arg(name(), address_)
                       .arg(port_)
                       .arg(motd);
    // Each peer gets a [Server] block on the shared port, with outgoing links bound to this
    // server's own address; a passive server waits for the peer to call.
    for (const QString& peer : peers_) {
        const QString peerName = QStringLiteral("lab-%1.test.local").arg(peer.section(u'.', 3, 3));
        text += QStringLiteral("[Server]\n\tName = %1\n\tHost = %2\n\tPort = %3\n\tMyPassword = linkpw\n"
                               "\tPeerPassword = linkpw\n\tBind = %4\n")
                    .arg(peerName, peer)
                    .arg(port_)
                    .arg(address_);
        if (passive_)
            text += QStringLiteral("\tPassive = yes\n");
    }
    if (!localservers::writeServerFile(motd, "Welcome to the lab lobby.\n") || !localservers::writeServerFile(conf, text.toUtf8())) {
        why_ = QStringLiteral("cannot write the ngircd configuration");
        return false;
    }
    // -n keeps ngircd in the foreground, so the process QProcess started is the server itself, and
    // kill and the signals reach it.
    process_.start(QStringLiteral("/usr/sbin/ngircd"), {QStringLiteral("-n"), QStringLiteral("-f"), conf});
    if (!process_.waitForStarted(10000)) {
        why_ = QStringLiteral("ngircd did not start (scripts/deps installs it): ") + process_.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for up to 10 s. A process that has exited ends the wait early, and the
    // first 2000 bytes of its output go into why_.
    while (clock.elapsed() < 10000) {
        if (accepts(address_, port_))
            return true;
        if (process_.state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    why_ = QStringLiteral("ngircd on %1:%2 does not accept connections: %3")
               .arg(address_)
               .arg(port_)
               .arg(QString::fromLocal8Bit(process_.readAll().left(2000)));
    return false;
}

void LabServer::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(5000);
}

// SIGSTOP halts the server without closing its connections, so nothing is answered until SIGCONT;
// both return false when no process is running.
bool LabServer::freeze() { return process_.state() != QProcess::NotRunning && ::kill(pid_t(pid()), SIGSTOP) == 0; }
bool LabServer::thaw() { return process_.state() != QProcess::NotRunning && ::kill(pid_t(pid()), SIGCONT) == 0; }

LinkedLobby::LinkedLobby(const QStringList& addresses)
    : addresses_(addresses)
{
    // The port is chosen before the servers are made because every server's configuration uses it.
    port_ = freePortOn(addresses_);
    for (qsizetype i = 0; i < addresses_.size(); ++i) {
        QStringList peers = addresses_;
        peers.removeAt(i);
        // One side of each link waits for the other to call.
        servers_.push_back(std::make_unique<LabServer>(addresses_.at(i), port_, peers, i > 0));
    }
}

bool LinkedLobby::start()
{
    if (port_ == 0) {
        why_ = QStringLiteral("no port is free on every lab address");
        return false;
    }
    // Stops at the first server that fails and keeps that server's reason; servers already started
    // run until the LinkedLobby is destroyed.
    for (auto& s : servers_)
        if (!s->start()) {
            why_ = s->why();
            return false;
        }
    return true;
}

namespace {
// Asks one server for its links with a fresh client; the names it lists, or nothing when the
// answer did not come.
QByteArray linksSeenFrom(const QString& address, quint16 port, int probe)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress(address), port);
    if (!s.waitForConnected(2000))
        return QByteArray();
    // The probe count keeps nicks apart between probes; modulo 10 000 000 limits it to seven
    // digits, so "lp" plus the number fits the nine-character limit.
    const QByteArray nick = "lp" + QByteArray::number(probe % 10000000);
    s.write("PASS vell\r\nNICK " + nick + "\r\nUSER " + nick + " 0 * :probe\r\nLINKS\r\n");
    s.flush();
    QByteArray got;
    // A missing answer shows in what is returned.
    (void)QTest::qWaitFor([&] {
        got += s.readAll();
        // Reply 365 ends a LINKS list; a closed socket also ends the wait.
        return got.contains(" 365 ") || s.state() != QAbstractSocket::ConnectedState;
    }, 2000);
    s.write("QUIT\r\n");
    s.flush();
    s.abort();
    return got;
}
} // namespace

// Each address must list every server name, its own included, before the next address is asked.
// One clock covers all addresses, so timeoutMs bounds the whole lobby, not each server.
bool LinkedLobby::waitUntilLinked(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    int probes = 0;
    for (const QString& address : addresses_) {
        bool linked = false;
        while (!linked && clock.elapsed() < timeoutMs) {
            const QByteArray links = linksSeenFrom(address, port_, ++probes);
            linked = links.contains(" 365 ");
            for (auto& server : servers_)
                linked = linked && links.contains(" " + server->name().toLatin1() + " ");
            if (!linked)
                QTest::qWait(250); // the servers call each other every few seconds
        }
        if (!linked) {
            why_ = QStringLiteral("the lab servers did not link within %1 ms").arg(timeoutMs);
            return false;
        }
    }
    return true;
}

bool insidePrivateHosts() { return qEnvironmentVariableIsSet(kInsideVariable); }

// passed stays false unless the child's run is seen to pass; the returned text is the child's
// output or the reason it could not run.
QString privateHostsRun(const QByteArray& hosts, bool& passed, int timeoutMs)
{
    passed = false;
    QTemporaryDir dir;
    const QString hostsFile = dir.filePath(QStringLiteral("hosts"));
    if (!localservers::writeServerFile(hostsFile, hosts))
        return QStringLiteral("cannot write the private hosts file");
    // Only the test now running is rerun, selected with a filter of the form Suite.Name.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                                       QLatin1String(test->name()));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child sees this variable set, so insidePrivateHosts() is true only in the rerun.
    env.insert(QLatin1String(kInsideVariable), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    // A mount namespace of its own (unshare makes its mounts private), where the file is
    // bound over /etc/hosts before the test program starts: a process with threads could not
    // enter a new mount namespace itself.
    run.start(QStringLiteral("unshare"),
              {QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("hosts=$1; shift; mount --bind \"$hosts\" /etc/hosts && exec \"$@\""), QStringLiteral("sh"),
               hostsFile, QCoreApplication::applicationFilePath(), filter});
    if (!run.waitForStarted(10000))
        return QStringLiteral("unshare did not start: ") + run.errorString();
    if (!run.waitForFinished(timeoutMs)) {
        run.kill();
        run.waitForFinished(5000);
        return QStringLiteral("the run under a private /etc/hosts did not end within %1 ms:\n").arg(timeoutMs) +
               QString::fromLocal8Bit(run.readAll());
    }
    const QString output = QString::fromLocal8Bit(run.readAll());
    // A pass needs a normal exit with code 0 and gtest's summary of exactly one passed test; a
    // filter that matched nothing prints "0 tests" and does not count.
    passed = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 && output.contains(QLatin1String("[  PASSED  ] 1 test"));
    return output;
}

} // namespace linkedlab
