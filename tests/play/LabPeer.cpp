/*
 * Runs one TCP or UDP attempt from inside a named network namespace on a thread of its own, and
 * hands back its outcome as a future PeerAttempt. Each attempt enters the namespace, opens a
 * socket that the Socket wrapper closes on every return path, and reports either reached or the
 * errno of the first step that failed. If the namespace cannot be entered, the reason goes into
 * why and error stays 0. TCP connects without blocking and bounds each wait with poll. UDP
 * connects its socket so that a "port unreachable" from the router surfaces as an error.
 */
#include "LabPeer.h"

#include "support/NetNamespace.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Bounds both the connect and the wait for the far side after the write shutdown.
constexpr int kConnectMs = 5000;
// Time for the router's "port unreachable" to come back for a datagram nobody takes.
constexpr int kUdpAnswerMs = 1500;

sockaddr_in addressOf(const QString& address, quint16 port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr);
    return to;
}

class Socket {
public:
    // SOCK_CLOEXEC keeps the descriptor out of child processes. If creation fails, fd_ is negative
    // and the destructor skips close.
    explicit Socket(int type) : fd_(::socket(AF_INET, type | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Copying is deleted, so each descriptor is closed only once.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

PeerAttempt fail(int error)
{
    PeerAttempt a;
    a.error = error;
    return a;
}

PeerAttempt tcpAttempt(const QString& ns, const QString& address, quint16 port, const QByteArray& payload)
{
    InsideNetNamespace inside(ns);
    if (!inside.entered())
        return PeerAttempt{false, 0, inside.why()};
    Socket s(SOCK_STREAM);
    if (s.fd() < 0)
        return fail(errno);
    ::fcntl(s.fd(), F_SETFL, ::fcntl(s.fd(), F_GETFL) | O_NONBLOCK);
    const sockaddr_in to = addressOf(address, port);
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
        return fail(errno);
    pollfd p{s.fd(), POLLOUT, 0};
    // A timeout (0) and a poll error (-1) are both reported as ETIMEDOUT.
    if (::poll(&p, 1, kConnectMs) != 1)
        return fail(ETIMEDOUT);
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0)
        return fail(error);
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test process.
    if (::send(s.fd(), payload.constData(), size_t(payload.size()), MSG_NOSIGNAL) != payload.size())
        return fail(errno);
    // Closing at once could reset the connection before the data was read on the other side.
    ::shutdown(s.fd(), SHUT_WR);
    char ignored[64];
    pollfd done{s.fd(), POLLIN, 0};
    // Waits for the far side's data or close and ignores its content; the attempt counts as
    // reached either way.
    if (::poll(&done, 1, kConnectMs) == 1)
        (void)::recv(s.fd(), ignored, sizeof ignored, 0);
    PeerAttempt a;
    a.reached = true;
    return a;
}

PeerAttempt udpAttempt(const QString& ns, const QString& address, quint16 port, const QByteArray& payload)
{
    InsideNetNamespace inside(ns);
    if (!inside.entered())
        return PeerAttempt{false, 0, inside.why()};
    Socket s(SOCK_DGRAM);
    if (s.fd() < 0)
        return fail(errno);
    const sockaddr_in to = addressOf(address, port);
    // Connected, so the router's "port unreachable" comes back as an error on this socket.
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        return fail(errno);
    if (::send(s.fd(), payload.constData(), size_t(payload.size()), 0) != payload.size())
        return fail(errno);
    pollfd p{s.fd(), POLLIN, 0};
    // Silence for kUdpAnswerMs counts as reached; a returned unreachable makes recv fail,
    // typically with ECONNREFUSED.
    if (::poll(&p, 1, kUdpAnswerMs) == 1) {
        char answer[64];
        if (::recv(s.fd(), answer, sizeof answer, 0) < 0)
            return fail(errno);
    }
    PeerAttempt a;
    a.reached = true;
    return a;
}
} // namespace

std::future<PeerAttempt> tcpFromInternet(const QString& wanNamespace, const QString& address, quint16 port,
                                         const QByteArray& payload)
{
    // std::launch::async forces a new thread, so entering the namespace leaves the caller's
    // thread, and its event loop, untouched.
    return std::async(std::launch::async, tcpAttempt, wanNamespace, address, port, payload);
}

std::future<PeerAttempt> udpFromInternet(const QString& wanNamespace, const QString& address, quint16 port,
                                         const QByteArray& payload)
{
    return std::async(std::launch::async, udpAttempt, wanNamespace, address, port, payload);
}
