#pragma once
// A lobby made of linked ngircd servers, each on a loopback address of its own with the same
// port (as the servers behind one lobby name are), which a test can kill, start again, freeze
// and thaw; and a way to run a test under a private /etc/hosts that gives the lobby name the
// servers' addresses.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace linkedlab {

// A port free on every one of the addresses at the moment of asking.
quint16 freePortOn(const QStringList& addresses);

// One ngircd of the lab. Its config links it to every other address of the lab (password
// "linkpw"), with short ping and pong times so a frozen peer is split off within seconds.
class LabServer {
public:
    LabServer(QString address, quint16 port, QStringList peers, bool passive);
    ~LabServer();
    bool start();                   // false with why() when it did not come up
    void kill();                    // as a crash would
    bool freeze();                  // SIGSTOP: connections stay open, nothing is answered
    bool thaw();                    // SIGCONT
    const QString& address() const { return address_; }
    quint16 port() const { return port_; }
    QString name() const;           // its server name, "lab-2.test.local" for 127.0.0.2
    QString why() const { return why_; }
    qint64 pid() const { return process_.processId(); }

private:
    QString address_;
    quint16 port_;
    QStringList peers_;
    bool passive_;
    QTemporaryDir dir_;
    QProcess process_;
    QString why_;
};

// Several linked servers; servers[i] listens on addresses[i].
class LinkedLobby {
public:
    explicit LinkedLobby(const QStringList& addresses);
    bool start();                    // all of them; false with why()
    // Waits until every server sees every other one linked (LINKS through a test client).
    bool waitUntilLinked(int timeoutMs = 40000);
    quint16 port() const { return port_; }
    LabServer& server(int i) { return *servers_.at(size_t(i)); }
    QString why() const { return why_; }

private:
    QStringList addresses_;
    quint16 port_ = 0;
    std::vector<std::unique_ptr<LabServer>> servers_;
    QString why_;
};

// True inside the run that privateHostsRun() starts: /etc/hosts is the test's own there.
bool insidePrivateHosts();
// Runs the current test again in a process of its own with `hosts` bind-mounted over
// /etc/hosts in a private mount namespace (unshare -m), so name lookups of that process see
// the lab's names and the machine's file stays untouched. Returns the run's output; `passed`
// tells whether the test passed there.
QString privateHostsRun(const QByteArray& hosts, bool& passed, int timeoutMs = 240000);

} // namespace linkedlab
