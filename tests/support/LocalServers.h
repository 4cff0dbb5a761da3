#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Real servers on 127.0.0.1 for integration tests, each in a temporary folder of its own and
// stopped when the object goes. start() returns false (with why()) when the server would not
// come up; tests then fail with that reason.
namespace localservers {

// A free TCP port on 127.0.0.1 at the moment of asking.
quint16 freePort();
// Waits until something accepts connections on 127.0.0.1:port.
bool waitForPort(quint16 port, int timeoutMs = 10000);

// ngircd as the lobby server: password, a MOTD (so the greeting ends with 376), the channel
// with its key, no flood penalties, and an IRC operator "testop" (password "testop") who may
// set channel modes (to make itself channel operator, e.g. to KICK).
class Ngircd {
public:
    struct Options {
        QString password = QStringLiteral("vell");
        QString channel = QStringLiteral("#lobby");
        QString key = QStringLiteral("abc");
        bool dns = false; // true: loopback clients are known as "localhost"
    };
    Ngircd();
    explicit Ngircd(Options options);
    ~Ngircd();
    bool start();
    void stop(); // kills the server, as a crash would
    quint16 port() const { return port_; }
    const Options& options() const { return options_; }
    QString why() const { return why_; }

private:
    Options options_;
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QString why_;
};

// A plain HTTP server (python3 -m http.server) serving the files of its folder.
class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    // Writes a file to serve at /path (folders created as needed).
    bool put(const QString& path, const QByteArray& body);
    bool start();
    quint16 port() const { return port_; }
    QString why() const { return why_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QString why_;
};

// tinyproxy on 127.0.0.1, allowing only 127.0.0.1.
class Tinyproxy {
public:
    Tinyproxy();
    ~Tinyproxy();
    bool start();
    quint16 port() const { return port_; }
    QString why() const { return why_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QString why_;
};

} // namespace localservers
