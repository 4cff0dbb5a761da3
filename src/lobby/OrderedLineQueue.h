#pragma once
#include "HostFacts.h"

#include <QString>
#include <deque>
#include <optional>

// Received lines in arrival order, for the times when a line has to wait for a name lookup
// or a ping. Those answers arrive in any order, and several may be under way at once; the
// lines are still handled strictly one after the other: a line is handed out only when it is
// ready and every line before it has been handed out.
class OrderedLineQueue {
public:
    using Ticket = quint64;

    struct Entry {
        Ticket ticket = 0;
        QString line;
        bool ready = false;
        HostFacts facts;
    };

    // Queues a line that can be handled as soon as its turn comes.
    void pushReady(const QString& line);
    // Queues a line that waits for settle() with its ticket.
    Ticket pushWaiting(const QString& line);
    // Gives a waiting line its facts. False when the ticket is unknown (the queue was cleared
    // since, or the line was settled already): the late answer is then ignored.
    bool settle(Ticket ticket, HostFacts facts);
    // True while the ticket's line is queued and still waits for its facts.
    bool isWaiting(Ticket ticket) const;
    // The first line, when it is ready.
    std::optional<Entry> takeReady();

    bool isEmpty() const { return entries_.empty(); }
    qsizetype size() const { return qsizetype(entries_.size()); }
    // Drops every line, waiting or not.
    void clear() { entries_.clear(); }

private:
    std::deque<Entry> entries_;
    Ticket nextTicket_ = 1;
};
