#pragma once
#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

// Turns the event loop until `done` holds or `timeoutMs` pass; false on the time-out. The loop
// sleeps between events (a 20 ms tick wakes it to look), so waiting costs no CPU.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// One flood as the server timed it: from its first byte written to the client's PONG.
struct Drain {
    int id = 0;
    int lines = 0;
    qint64 startNs = 0; // steady clock, the same in every process of this machine
    qint64 pongNs = 0;
    double seconds() const { return (pongNs - startNs) / 1e9; }
};

// The benchmark's server (FloodServer), run as a child process of this program.
class ServerProcess {
public:
    ~ServerProcess();
    bool start(const QString& program, double scale); // false with why()
    quint16 port() const { return port_; }
    QString why() const { return why_; }

    bool waitJoined(const QString& nick, int timeoutMs);
    // Sends the workload to `nick` and returns when it answered the PING behind it.
    std::optional<Drain> flood(const QString& nick, const QString& workload, int timeoutMs);

private:
    void readReplies();

    QProcess process_;
    QByteArray pending_;
    QStringList replies_;
    quint16 port_ = 0;
    int nextId_ = 0;
    QString why_;
};
