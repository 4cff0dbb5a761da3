#pragma once
#include "IcmpEchoSocket.h"
#include "IcmpEchoTransport.h"

#include <QObject>
#include <QTimer>

#include <set>
#include <unordered_map>
#include <utility>

// Echo requests through one ICMP socket: every request shares the socket, its one read
// notifier and one timer that serves all time-outs, earliest first. A reply is taken only by
// the request it answers: same sequence number and same source address (and, on a raw socket,
// our identifier). The round trip runs from the send time to the kernel's receive stamp, so a
// busy event loop does not lengthen it. The socket is opened with the first request and closed
// once none is under way: an idle raw socket would still be woken by every echo reply that
// reaches the machine.
class IcmpSocketTransport final : public QObject, public IcmpEchoTransport {
public:
    // Opens a socket, or gives nothing and says in `whyNot` why.
    using OpenSocket = std::function<std::unique_ptr<IcmpEchoSocket>(QString* whyNot)>;

    explicit IcmpSocketTransport(OpenSocket open, QObject* parent = nullptr);
    ~IcmpSocketTransport() override;

    void setAnswered(Answered answered) override;
    SendResult send(quint32 address, QString* whyNot) override;
    void abandon(quint32 address) override;

    bool socketIsOpen() const { return socket_ != nullptr; }
    int requestsUnderWay() const { return int(bySequence_.size()); }

private:
    struct Echo {
        quint32 address = 0;
        qint64 sentWallNs = 0;
        qint64 sentSteadyNs = 0;
        qint64 deadlineSteadyNs = 0;
    };
    using Requests = std::unordered_map<quint16, Echo>;

    void readWaitingReplies();
    void serveDeadlines();
    void take(const IcmpEchoReplyRecord& reply);
    void end(Requests::iterator request, std::optional<qint64> roundTripMs);
    void armDeadlineTimer();
    void closeIfIdle();
    quint16 unusedSequence();

    OpenSocket open_;
    Answered answered_;
    std::unique_ptr<IcmpEchoSocket> socket_;
    Requests bySequence_;
    std::unordered_map<quint32, quint16> sequenceOf_;
    std::set<std::pair<qint64, quint16>> deadlines_; // (steady ns, sequence), earliest first
    QTimer deadlineTimer_;
    qint64 armedFor_ = 0;
    quint16 identifier_;
    quint16 lastSequence_;
    bool insideSocketCall_ = false;
    bool closeQueued_ = false;
};
