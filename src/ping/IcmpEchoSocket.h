#pragma once
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

// One echo reply as read from an ICMP socket, already checked to be an intact echo reply.
struct IcmpEchoReplyRecord {
    quint32 source = 0; // host byte order
    quint16 identifier = 0;
    quint16 sequence = 0;
    // When it arrived on the wall clock (ns since the epoch): the kernel's receive stamp, or the
    // time it was read where the kernel gave none.
    qint64 receivedWallNs = 0;
};

// One open ICMP socket that all echo requests share. Datagram sockets need no privilege; the
// kernel then sets the identifier itself (to the socket's port) and hands the socket only its
// own replies. Raw sockets need CAP_NET_RAW and see every echo reply that reaches the machine.
class IcmpEchoSocket {
public:
    enum class Kind { Datagram, Raw };

    virtual ~IcmpEchoSocket() = default;
    virtual Kind kind() const = 0;
    // Sends one request carrying the echo payload. Gives the wall-clock time (ns since the epoch,
    // the clock of the receive stamps) taken right before it left, or nothing when it was not sent.
    virtual std::optional<qint64> send(quint32 target, quint16 identifier, quint16 sequence) = 0;
    // Reads at most `limit` waiting datagrams and appends the echo replies among them. False
    // when nothing more is waiting, true when the limit stopped it.
    virtual bool read(int limit, std::vector<IcmpEchoReplyRecord>& replies) = 0;
    // Called from the event loop whenever something is waiting to be read.
    virtual void setReadable(std::function<void()> readable) = 0;
};
