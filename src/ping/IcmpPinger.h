#pragma once
#include "IcmpEchoTransport.h"
#include "PingService.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <deque>
#include <unordered_map>
#include <vector>

struct IcmpPingerTuning {
    int maxUnderWay = 32;  // echo requests under way at once
    int reuseForMs = 5000; // how long an answer is given again for the same address
};

// The ping service that stays light when many hosts are pinged at once (a lobby full of
// announcements and joins): at most one echo request per address is under way, and later pings
// of that address wait for its answer; an answer a few seconds old is given again instead of
// asking anew; and only a few requests are under way at a time, the rest wait in order.
// It lives on the thread that made it and must be used from there.
class IcmpPinger final : public QObject, public PingService {
public:
    using Tuning = IcmpPingerTuning;
    // The round trip in whole milliseconds, or nothing when there was no usable answer.
    using Measured = std::function<void(std::optional<qint64> roundTripMs)>;
    // Where the pinger says, once, why it cannot ping at all.
    using Notice = std::function<void(const QString& text)>;
    // Milliseconds on a steady clock; tests pass their own.
    using SteadyClock = std::function<qint64()>;

    IcmpPinger(std::unique_ptr<IcmpEchoTransport> transport, Notice notice, Tuning tuning = {}, SteadyClock clock = {},
               QObject* parent = nullptr);
    ~IcmpPinger() override;

    void ping(const QString& address, QObject* context, Done done) override;
    // As ping(), with the round trip as measured, before the rules of what counts as an answer
    // (0 ms does not).
    void measure(const QString& address, QObject* context, Measured measured);

private:
    struct Waiter {
        QObject* context = nullptr; // compared only, never followed
        QPointer<QObject> alive;
        Measured measured;
    };
    struct Pending {
        std::vector<Waiter> waiters;
        quint64 ticket = 0;
        bool sent = false;
    };
    struct Answer {
        std::optional<qint64> roundTripMs;
        qint64 atMs = 0;
    };

    const Answer* recentAnswer(quint32 address);
    void remember(quint32 address, std::optional<qint64> roundTripMs);
    void sendWhatFits();
    void answered(quint32 address, std::optional<qint64> roundTripMs);
    void finish(quint32 address, std::optional<qint64> roundTripMs);
    void deliver(Waiter waiter, std::optional<qint64> roundTripMs);
    void watch(QObject* context);
    void contextGone(QObject* context);
    void sayOnce(const QString& whyNot);

    std::unique_ptr<IcmpEchoTransport> transport_;
    Notice notice_;
    Tuning tuning_;
    SteadyClock clock_;
    std::unordered_map<quint32, Pending> pending_;
    std::deque<std::pair<quint32, quint64>> waitingToSend_; // (address, ticket), first come first sent
    quint64 lastTicket_ = 0;
    int underWay_ = 0;
    std::unordered_map<quint32, Answer> answers_;
    std::deque<std::pair<qint64, quint32>> answerOrder_; // (when, address), oldest first
    QSet<QObject*> watched_;
    bool noticeGiven_ = false;
};
