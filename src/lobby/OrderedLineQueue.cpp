#include "OrderedLineQueue.h"

#include <algorithm>

void OrderedLineQueue::pushReady(const QString& line)
{
    entries_.push_back(Entry{nextTicket_++, line, true, {}});
}

OrderedLineQueue::Ticket OrderedLineQueue::pushWaiting(const QString& line)
{
    entries_.push_back(Entry{nextTicket_, line, false, {}});
    return nextTicket_++;
}

bool OrderedLineQueue::settle(Ticket ticket, HostFacts facts)
{
    // Tickets rise along the queue: a binary search finds the line.
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), ticket,
                                     [](const Entry& e, Ticket t) { return e.ticket < t; });
    if (it == entries_.end() || it->ticket != ticket || it->ready)
        return false;
    it->facts = std::move(facts);
    it->ready = true;
    return true;
}

std::optional<OrderedLineQueue::Entry> OrderedLineQueue::takeReady()
{
    if (entries_.empty() || !entries_.front().ready)
        return std::nullopt;
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    return entry;
}
