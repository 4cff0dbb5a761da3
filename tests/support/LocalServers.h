#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

// Real servers on 127.0.0.1 for integration tests, each in a temporary folder of its own and
// stopped when the object goes. start() returns false (with why()) when the server would not
// come up; tests then fail with that reason.
namespace localservers {

// A free TCP port on 127.0.0.1 at the moment of asking.
quint16 freePort();
// Writes a server's file, making its folder, readable by the user a server run as root drops to.
bool writeServerFile(const QString& path, const QByteArray& content);
// Waits until something accepts connections on 127.0.0.1:port.
bool waitForPort(quint16 port, int timeoutMs = 10000);

// What every server here has: a folder of its own (readable by the user a server drops to),
// its process (killed when the object goes), its port and why it would not start.
class LocalServer {
public:
    quint16 port() const { return port_; }
    QString why() const { return why_; }

protected:
    LocalServer();
    ~LocalServer();
    // Starts the program on a free port and waits until it accepts connections there and is
    // seen holding that port (else it starts again on another). `prepare` writes what the
    // server needs for the port and gives its arguments, or nothing (with why_ set).
    bool launch(const QString& program, const std::function<std::optional<QStringList>(quint16 port)>& prepare);
    void kill();

    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QString why_;
};

// ngircd as the lobby server: password, a MOTD (so the greeting ends with 376), the channel
// with its key, no flood penalties, and an IRC operator "testop" (password "testop") who may
// set channel modes (to make itself channel operator, e.g. to KICK).
class Ngircd : public LocalServer {
public:
    struct Options {
        QString password = QStringLiteral("vell");
        QString channel = QStringLiteral("#lobby");
        QString key = QStringLiteral("abc");
        bool dns = false; // true: loopback clients are known as "localhost"
    };
    Ngircd();
    explicit Ngircd(Options options);
    bool start();
    void stop() { kill(); } // as a crash would
    const Options& options() const { return options_; }

private:
    std::optional<QStringList> configure(quint16 port);
    Options options_;
};

// InspIRCd as a second kind of lobby server: the same password, channel and key as Ngircd's
// defaults (the channel held open with its key by the permchannels module), a MOTD, a
// connection class for 127.0.0.1 without host-name or ident lookups, and flood limits out of
// the way. Runs in the foreground (as root only with --runasroot).
class Inspircd : public LocalServer {
public:
    struct Options {
        QString password = QStringLiteral("vell");
        QString channel = QStringLiteral("#lobby");
        QString key = QStringLiteral("abc");
    };
    Inspircd();
    explicit Inspircd(Options options);
    bool start();
    void stop() { kill(); }
    const Options& options() const { return options_; }

private:
    std::optional<QStringList> configure(quint16 port);
    Options options_;
};

// A plain HTTP server (python3 -m http.server) serving the files of its folder.
class HttpServer : public LocalServer {
public:
    // Writes a file to serve at /path (folders created as needed).
    bool put(const QString& path, const QByteArray& body);
    bool start();
};

// tinyproxy on 127.0.0.1, allowing only 127.0.0.1.
class Tinyproxy : public LocalServer {
public:
    bool start();
};

} // namespace localservers
