/*
 * Keeps received lines in a deque, in arrival order, each with a rising ticket. pushWaiting
 * returns a ticket that settle later uses to attach facts and mark the line ready. takeReady
 * releases only from the front, so a ready line behind a waiting one stays queued until that one
 * settles.
 */
#include "OrderedLineQueue.h"

#include <algorithm>

void OrderedLineQueue::pushReady(const QString& line)
{
    // Ready lines use up a ticket too, so tickets keep rising along the deque, as the binary
    // search needs.
    entries_.push_back(Entry{nextTicket_++, line, true, {}});
}

OrderedLineQueue::Ticket OrderedLineQueue::pushWaiting(const QString& line)
{
    // The entry takes the current ticket, and the return hands out that same value before
    // incrementing it.
    entries_.push_back(Entry{nextTicket_, line, false, {}});
    return nextTicket_++;
}

namespace {
// Tickets rise along the queue: a binary search finds a line.
template <typename Entries>
auto findTicket(Entries& entries, OrderedLineQueue::Ticket ticket)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), ticket,
                                     [](const OrderedLineQueue::Entry& e, OrderedLineQueue::Ticket t) { return e.ticket < t; });
    // lower_bound lands on the first ticket not below the one sought. The equality check rejects a
    // ticket already taken or cleared, which lands on a later entry or the end.
    return it != entries.end() && it->ticket == ticket ? it : entries.end();
}
} // namespace

bool OrderedLineQueue::isWaiting(Ticket ticket) const
{
    const auto it = findTicket(entries_, ticket);
    return it != entries_.end() && !it->ready;
}

bool OrderedLineQueue::settle(Ticket ticket, HostFacts facts)
{
    const auto it = findTicket(entries_, ticket);
    // An unknown or already settled ticket returns false and leaves the entry as it was.
    if (it == entries_.end() || it->ready)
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
