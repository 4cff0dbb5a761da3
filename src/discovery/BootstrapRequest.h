#pragma once
#include "BootstrapTarget.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Why a bootstrap request came to nothing.
struct BootstrapFailure {
    bool refused = false; // nothing listens at the target: the server is down or the net is broken
    QString description;  // what failed, for the chat view
};

// The one HTTP GET asked before every lobby connection. It goes out with exactly the headers
// the bootstrap servers have always seen (Host, "Connection: close", "Accept: */*"), through
// an HTTP proxy when the target says so. The reply body is bounded; a reply that is not
// complete HTTP, or not a success, is a failure and never taken for a body.
class BootstrapRequest : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxBodyBytes = 64 * 1024;
    // A server that accepts but never answers must not leave Connect disabled for good.
    static constexpr int TransferTimeoutMs = 30000;

    explicit BootstrapRequest(QObject* parent = nullptr);
    ~BootstrapRequest() override;

    // The longest a request may take from start to the end of the reply.
    void setDeadlineMs(int ms) { deadlineMs_ = ms; }

    // Starts a request, dropping one still running (its signals no longer come).
    void start(const BootstrapTarget& target);
    // Drops the running request, if any, without a signal.
    void cancel();
    bool running() const { return !reply_.isNull(); }

signals:
    void replied(const QByteArray& body);
    void failed(const BootstrapFailure& failure);

private:
    void readSome();
    void finish();
    void fail(BootstrapFailure failure);

    QNetworkAccessManager* manager_;
    QTimer* deadline_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    int deadlineMs_ = TransferTimeoutMs;
    bool tooLarge_ = false;
};
