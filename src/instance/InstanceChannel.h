#pragma once
#include "InstanceRequest.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The way from a second start of the program to the copy already running in the same home.
// Which copy is the first is decided by the home's lock file, not here; the first one listens
// on a local socket whose name comes from the home folder, and a later start sends it one
// short request and ends.
//
// Only the user's own processes can reach the socket. What arrives is still outside input: a
// request is one bounded line, read within a deadline, and a join's address is checked before
// anyone acts on it.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // How long a sender waits for the running copy, and how long the running copy waits for a
    // connected sender to finish its line.
    static constexpr int DefaultTimeoutMs = 5000;

    explicit InstanceChannel(QString serverName, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket name for a home folder: the same for every start in that home by this user,
    // different for another home or another user. Off Windows it is a path in the user's
    // runtime folder ($XDG_RUNTIME_DIR) when there is one, else a name in the temporary folder
    // that carries the user's id.
    static QString serverNameForHome(const QString& homeFolder);

    const QString& serverName() const { return serverName_; }

    // The first copy: starts listening, restricted to this user. A socket left behind by a copy
    // that died is removed first (only the holder of the home's lock may call this). False,
    // with the reason in *why, when the socket cannot be made.
    bool listen(QString* why);
    bool isListening() const;

    // A later start: delivers the request to the running copy and waits for its answer.
    // Returns an empty text on success, otherwise what went wrong. Blocks for at most
    // timeoutMs; needs no event loop.
    static QString send(const QString& serverName, const InstanceRequest& request, int timeoutMs = DefaultTimeoutMs);

    void setReadTimeoutMs(int ms) { readTimeoutMs_ = ms; }

signals:
    void bringToFrontRequested();
    // The address has passed the command line's address rules.
    void joinRequested(const QString& address);
    // A request that was refused, and why (for the chat view).
    void requestRefused(const QString& why);

private:
    void acceptWaiting();
    void readFrom(QLocalSocket* socket);

    QString serverName_;
    QLocalServer* server_ = nullptr;
    int readTimeoutMs_ = DefaultTimeoutMs;
};
