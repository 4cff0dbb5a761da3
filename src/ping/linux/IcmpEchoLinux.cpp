// Echo requests one socket each: a socket, a notifier and a timer per request, the round trip
// taken when the event loop gets to the reply. IcmpPinger with the shared socket of
// IcmpEchoSocketLinux is what the program uses; this stays for the comparison in bench/ and
// as the per-request shape that the Windows ICMP helper has.
#include "ping/IcmpEchoPacket.h"
#include "ping/IcmpEchoRequest.h"
#include "ping/linux/IcmpSocketOpening.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace {
// Our reply is at most a 60-byte IP header plus the 8-byte ICMP header and the payload;
// anything longer that arrives on a raw socket belongs to someone else.
constexpr size_t kReadBufferSize = 256;
// Replies read per wake-up; the notifier fires again while more are waiting, so a flood of
// other hosts' replies cannot hold the event loop.
constexpr int kMaxReadsPerWakeUp = 64;

std::atomic<quint16> lastSequence{0};

class LinuxEchoRequest final : public IcmpEchoRequest {
public:
    LinuxEchoRequest(const OpenedIcmpSocket& socket, quint32 target, QObject* owner, Finished finished)
        : IcmpEchoRequest(owner, std::move(finished))
        , fd_(socket.fd)
        , kind_(socket.type)
        , target_(target)
        , identifier_(quint16(::getpid() & 0xFFFF))
        , sequence_(++lastSequence)
        , notifier_(fd_, QSocketNotifier::Read)
    {
        timer_.setSingleShot(true);
        // A coarse timer may fire up to 5% early; the time-out is part of the result.
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { finish(std::nullopt); });
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { readReplies(); });
    }

    ~LinuxEchoRequest() override { closeSocket(); }

    void send()
    {
        const QByteArray packet = echoRequestPacket(identifier_, sequence_, QByteArrayView(kEchoPayload, kEchoPayloadSize));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(target_);
        clock_.start();
        const ssize_t sent = ::sendto(fd_, packet.constData(), size_t(packet.size()), MSG_DONTWAIT,
                                      reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (sent != packet.size()) {
            // No route, no buffer space: no answer can come. Reported through the event loop
            // like every other result.
            QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
            return;
        }
        timer_.start(kEchoTimeoutMs);
    }

private:
    void release() override { closeSocket(); }

    void closeSocket()
    {
        // The notifier goes quiet before its descriptor is closed, or the event loop would
        // poll a closed (or already reused) descriptor.
        notifier_.setEnabled(false);
        timer_.stop();
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    void readReplies()
    {
        quint8 buffer[kReadBufferSize];
        for (int i = 0; i < kMaxReadsPerWakeUp && fd_ >= 0; ++i) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    finish(std::nullopt); // an error the kernel reports for our request
                return;
            }
            if (size_t(n) > sizeof buffer)
                continue; // truncated, and too long to be the reply to five bytes
            if (!isOurReply(std::span<const quint8>(buffer, size_t(n)), from, fromLength))
                continue;
            // Whole milliseconds rounded down, as the Windows millisecond counter reports them.
            const qint64 roundTripMs = clock_.nsecsElapsed() / 1'000'000;
            finish(roundTripMs < kEchoTimeoutMs ? std::optional(roundTripMs) : std::nullopt);
            return;
        }
    }

    bool isOurReply(std::span<const quint8> received, const sockaddr_in& from, socklen_t fromLength) const
    {
        if (fromLength < sizeof from || from.sin_family != AF_INET || ntohl(from.sin_addr.s_addr) != target_)
            return false;
        std::span<const quint8> message = received;
        if (kind_ == IcmpSocketType::Raw) {
            const auto inner = icmpMessageInIpv4Packet(received);
            if (!inner)
                return false;
            message = *inner;
        }
        const auto reply = parseEchoReply(message);
        if (!reply || reply->sequence != sequence_)
            return false;
        // A datagram socket's identifier is chosen by the kernel, which delivers only replies
        // that carry it; a raw socket sees every process's replies, so ours must say so.
        return kind_ == IcmpSocketType::Datagram || reply->identifier == identifier_;
    }

    int fd_;
    IcmpSocketType kind_;
    quint32 target_;
    quint16 identifier_;
    quint16 sequence_;
    QSocketNotifier notifier_;
    QTimer timer_;
    QElapsedTimer clock_;
};
} // namespace

bool startIcmpEcho(quint32 address, QObject* owner, IcmpEchoRequest::Finished finished, QString* whyNot)
{
    const OpenedIcmpSocket socket = openIcmpSocket();
    if (socket.fd < 0) {
        if (whyNot)
            *whyNot = whyNoIcmpSocket(socket);
        return false;
    }
    auto* request = new LinuxEchoRequest(socket, address, owner, std::move(finished));
    request->send();
    return true;
}
