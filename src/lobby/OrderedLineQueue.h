#pragma once
#include "HostFacts.h"

#include <QString>
#include <algorithm>
#include <deque>
#include <optional>

// Received lines in arrival order, for the times when a line has to wait for a name lookup
// or a ping. Those answers arrive in any order, and several may be under way at once; the
// lines are still handled strictly one after the other: a line is handed out only when it is
// ready and every line before it has been handed out.
//
// `Line` is what travels with each entry: the received text, or the line already read into
// its pieces.
template <typename Line>
class BasicOrderedLineQueue {
public:
    using Ticket = quint64;

    struct Entry {
        Ticket ticket = 0;
        Line line;
        bool ready = false;
        HostFacts facts;
    };

    // Queues a line that can be handled as soon as its turn comes.
    void pushReady(Line line) { entries_.push_back(Entry{nextTicket_++, std::move(line), true, {}}); }
    // Queues a line that waits for settle() with its ticket.
    Ticket pushWaiting(Line line)
    {
        entries_.push_back(Entry{nextTicket_, std::move(line), false, {}});
        return nextTicket_++;
    }
    // Gives a waiting line its facts. False when the ticket is unknown (the queue was cleared
    // since, or the line was settled already): the late answer is then ignored.
    bool settle(Ticket ticket, HostFacts facts)
    {
        const auto it = find(entries_, ticket);
        if (it == entries_.end() || it->ready)
            return false;
        it->facts = std::move(facts);
        it->ready = true;
        return true;
    }
    // True while the ticket's line is queued and still waits for its facts.
    bool isWaiting(Ticket ticket) const
    {
        const auto it = find(entries_, ticket);
        return it != entries_.end() && !it->ready;
    }
    // The first line, when it is ready.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// GCC 12 with optimisation takes the move of a line whose optional pieces are empty for a read
// of those pieces' strings; nothing uninitialised is read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
    std::optional<Entry> takeReady()
    {
        if (entries_.empty() || !entries_.front().ready)
            return std::nullopt;
        Entry entry = std::move(entries_.front());
        entries_.pop_front();
        return entry;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    // The ticket of the first line, when it still waits (it holds back every line behind it).
    std::optional<Ticket> firstWaiting() const
    {
        if (entries_.empty() || entries_.front().ready)
            return std::nullopt;
        return entries_.front().ticket;
    }

    // True when the first line can be handed out now.
    bool isFirstReady() const { return !entries_.empty() && entries_.front().ready; }

    bool isEmpty() const { return entries_.empty(); }
    qsizetype size() const { return qsizetype(entries_.size()); }
    // Drops every line, waiting or not.
    void clear() { entries_.clear(); }

private:
    // Tickets rise along the queue: a binary search finds a line.
    template <typename Entries>
    static auto find(Entries& entries, Ticket ticket)
    {
        const auto it = std::lower_bound(entries.begin(), entries.end(), ticket,
                                         [](const Entry& e, Ticket t) { return e.ticket < t; });
        return it != entries.end() && it->ticket == ticket ? it : entries.end();
    }

    std::deque<Entry> entries_;
    Ticket nextTicket_ = 1;
};

using OrderedLineQueue = BasicOrderedLineQueue<QString>;
