#pragma once
// Stand-ins for the operating system under the ping engine: a transport and an ICMP socket
// whose sends are recorded and whose answers the test gives, so the engine's rules can be
// driven step by step without a network.
#include "ping/IcmpEchoSocket.h"
#include "ping/IcmpEchoTransport.h"

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace pingtest {

// What a ScriptedTransport did and what it will do; outlives the transport (the engine owns it).
struct TransportScript {
    std::vector<quint32> sent;
    std::vector<quint32> abandoned;
    std::deque<IcmpEchoTransport::SendResult> results; // next send() results; Sent when empty
    QString whyNot = QStringLiteral("no ICMP here");
    IcmpEchoTransport::Answered answered;

    void answer(quint32 address, std::optional<qint64> roundTripMs) const { answered(address, roundTripMs); }
};

class ScriptedTransport final : public IcmpEchoTransport {
public:
    explicit ScriptedTransport(TransportScript& script)
        : script_(script)
    {
    }
    void setAnswered(Answered answered) override { script_.answered = std::move(answered); }
    SendResult send(quint32 address, QString* whyNot) override
    {
        script_.sent.push_back(address);
        SendResult result = SendResult::Sent;
        if (!script_.results.empty()) {
            result = script_.results.front();
            script_.results.pop_front();
        }
        if (result == SendResult::Unavailable && whyNot)
            *whyNot = script_.whyNot;
        return result;
    }
    void abandon(quint32 address) override { script_.abandoned.push_back(address); }

private:
    TransportScript& script_;
};

// One request as it left a ScriptedSocket.
struct SentEcho {
    quint32 target = 0;
    quint16 identifier = 0;
    quint16 sequence = 0;
    qint64 sentWallNs = 0;
};

// The network behind ScriptedSockets: what they sent, what waits to be read, how often one was
// opened and whether one is open now. Outlives the sockets (the transport closes them).
struct SocketScript {
    IcmpEchoSocket::Kind kind = IcmpEchoSocket::Kind::Raw;
    bool refuseToOpen = false;
    std::vector<SentEcho> sent;
    std::deque<IcmpEchoReplyRecord> inbox;
    int opened = 0;
    bool open = false;
    std::function<void()> readable;

    // The reply as the kernel would stamp it `afterNs` after `echo` left. The transport checks
    // stamps against its steady clock, so a test lets that much time pass before it arrives.
    IcmpEchoReplyRecord replyTo(const SentEcho& echo, qint64 afterNs) const
    {
        return IcmpEchoReplyRecord{echo.target, echo.identifier, echo.sequence, echo.sentWallNs + afterNs};
    }
    // Puts replies where the socket reads them and says so, as the notifier would.
    void arrive(const std::vector<IcmpEchoReplyRecord>& replies)
    {
        inbox.insert(inbox.end(), replies.begin(), replies.end());
        if (open && readable)
            readable();
    }
};

class ScriptedSocket final : public IcmpEchoSocket {
public:
    explicit ScriptedSocket(SocketScript& script)
        : script_(script)
    {
        ++script_.opened;
        script_.open = true;
    }
    ~ScriptedSocket() override
    {
        script_.open = false;
        script_.readable = nullptr;
    }
    Kind kind() const override { return script_.kind; }
    std::optional<qint64> send(quint32 target, quint16 identifier, quint16 sequence) override
    {
        const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
        script_.sent.push_back(SentEcho{target, identifier, sequence, now});
        return now;
    }
    bool read(int limit, std::vector<IcmpEchoReplyRecord>& replies) override
    {
        for (int i = 0; i < limit; ++i) {
            if (script_.inbox.empty())
                return false;
            replies.push_back(script_.inbox.front());
            script_.inbox.pop_front();
        }
        return true;
    }
    void setReadable(std::function<void()> readable) override { script_.readable = std::move(readable); }

    static std::unique_ptr<IcmpEchoSocket> openOn(SocketScript& script, QString* whyNot)
    {
        if (script.refuseToOpen) {
            if (whyNot)
                *whyNot = QStringLiteral("refused by the script");
            return nullptr;
        }
        return std::make_unique<ScriptedSocket>(script);
    }

private:
    SocketScript& script_;
};

} // namespace pingtest
