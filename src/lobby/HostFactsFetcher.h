#pragma once
#include "HostFacts.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class NameLookup;
class PingService;

// Finds the address (and, when asked, the ping) of the hosts that received lines name, many at
// once, each within a deadline: a resolver that never answers must not hold the lines behind
// its question for ever. When the deadline passes the question is settled with what is known
// by then: the address if the lookup came back (else empty) and no ping.
class HostFactsFetcher : public QObject {
public:
    using Ticket = quint64;
    using Settled = std::function<void(Ticket ticket, const HostFacts& facts)>;

    static constexpr int DefaultDeadlineMs = 4000;
    // Questions open at once, past which a line goes on without asking (as when its deadline
    // passed): a server cannot make the program hold an endless backlog of lines and lookups.
    static constexpr size_t MaxOpenQuestions = 4096;

    HostFactsFetcher(NameLookup& lookup, PingService& ping, Settled settled, QObject* parent = nullptr);

    void setDeadlineMs(int ms) { deadlineMs_ = ms; }
    // Starts finding the facts for ticket. Tickets must rise from call to call and are never
    // used twice, also across forgetAll().
    void fetch(Ticket ticket, const HostQuestion& question);
    // Drops every open question: answers that come later are ignored.
    void forgetAll();

private:
    struct Question {
        Ticket ticket = 0;
        qint64 deadline = 0; // on clock_
        bool ping = false;
        bool settled = false;
        QString address; // once the lookup answered
    };

    Question* find(Ticket ticket);
    void addressFound(Ticket ticket, const QString& address);
    void settle(Ticket ticket, std::optional<int> pingMs);
    void deadlinePassed();
    void dropSettledFront();
    void armDeadline();

    NameLookup& lookup_;
    PingService& ping_;
    Settled settled_;
    int deadlineMs_ = DefaultDeadlineMs;
    QElapsedTimer clock_;
    QTimer deadlineTimer_;
    // In ticket order, so the first open question always has the nearest deadline.
    std::deque<Question> questions_;
    // The receiver of the lookups' and pings' answers; forgetAll puts a new one in its place.
    QObject* answers_ = nullptr;
};
