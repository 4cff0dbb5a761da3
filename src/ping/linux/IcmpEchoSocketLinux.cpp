#include "IcmpEchoSocketLinux.h"

#include "ping/IcmpEchoPacket.h"
#include "ping/IcmpEchoRequest.h"
#include "ping/linux/IcmpSocketOpening.h"

#include <QObject>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Our reply is at most a 60-byte IP header plus the 8-byte ICMP header and the payload;
// anything longer belongs to someone else.
constexpr size_t kReadBufferSize = 256;

qint64 wallClockNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The kernel's receive stamp among the control messages, or the time now where there is none.
qint64 receiveStamp(msghdr& message)
{
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS && c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            return qint64(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec;
        }
    }
    return wallClockNs();
}

class LinuxIcmpEchoSocket final : public IcmpEchoSocket {
public:
    LinuxIcmpEchoSocket(int fd, Kind kind)
        : fd_(fd)
        , kind_(kind)
        , notifier_(fd, QSocketNotifier::Read)
    {
        const int on = 1;
        // Without stamps the round trip falls back to the time of reading, which is what a busy
        // event loop lengthens; pinging still works.
        ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] {
            if (readable_)
                readable_();
        });
    }

    ~LinuxIcmpEchoSocket() override
    {
        // The notifier goes quiet before its descriptor is closed, or the event loop would poll
        // a closed (or already reused) descriptor.
        notifier_.setEnabled(false);
        ::close(fd_);
    }

    LinuxIcmpEchoSocket(const LinuxIcmpEchoSocket&) = delete;
    LinuxIcmpEchoSocket& operator=(const LinuxIcmpEchoSocket&) = delete;

    Kind kind() const override { return kind_; }

    void setReadable(std::function<void()> readable) override { readable_ = std::move(readable); }

    std::optional<qint64> send(quint32 target, quint16 identifier, quint16 sequence) override
    {
        const QByteArray packet = echoRequestPacket(identifier, sequence, QByteArrayView(kEchoPayload, kEchoPayloadSize));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(target);
        ssize_t sent = -1;
        qint64 sentAt = 0;
        do {
            sentAt = wallClockNs();
            sent = ::sendto(fd_, packet.constData(), size_t(packet.size()), MSG_DONTWAIT,
                            reinterpret_cast<const sockaddr*>(&to), sizeof to);
        } while (sent < 0 && errno == EINTR);
        if (sent != packet.size())
            return std::nullopt; // no route, no buffer space: no answer can come
        return sentAt;
    }

    bool read(int limit, std::vector<IcmpEchoReplyRecord>& replies) override
    {
        for (int i = 0; i < limit; ++i) {
            quint8 buffer[kReadBufferSize];
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) + 64];
            sockaddr_in from{};
            iovec part{buffer, sizeof buffer};
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd_, &message, MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // Nothing waiting, or an error the kernel reported for some earlier datagram:
                // neither ends the requests under way, which keep waiting for their own replies.
                return false;
            }
            if (message.msg_flags & MSG_TRUNC)
                continue; // too long to be the reply to five bytes
            if (message.msg_namelen < sizeof from || from.sin_family != AF_INET)
                continue;
            std::span<const quint8> icmp(buffer, size_t(n));
            if (kind_ == Kind::Raw) {
                const auto inner = icmpMessageInIpv4Packet(icmp);
                if (!inner)
                    continue;
                icmp = *inner;
            }
            const std::optional<EchoReplyHeader> reply = parseEchoReply(icmp);
            if (!reply)
                continue;
            replies.push_back(IcmpEchoReplyRecord{ntohl(from.sin_addr.s_addr), reply->identifier, reply->sequence,
                                                  receiveStamp(message)});
        }
        return true;
    }

private:
    int fd_;
    Kind kind_;
    QSocketNotifier notifier_;
    std::function<void()> readable_;
};
} // namespace

std::unique_ptr<IcmpEchoSocket> openIcmpEchoSocket(QString* whyNot)
{
    const OpenedIcmpSocket opened = openIcmpSocket();
    if (opened.fd < 0) {
        if (whyNot)
            *whyNot = whyNoIcmpSocket(opened);
        return nullptr;
    }
    const auto kind = opened.type == IcmpSocketType::Raw ? IcmpEchoSocket::Kind::Raw : IcmpEchoSocket::Kind::Datagram;
    return std::make_unique<LinuxIcmpEchoSocket>(opened.fd, kind);
}
