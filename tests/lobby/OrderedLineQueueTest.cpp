/*
 * Tests OrderedLineQueue, which hands out lines in the order they were pushed. pushReady lines can
 * leave at once. pushWaiting returns a ticket, and its line waits until settle attaches HostFacts
 * under that ticket. takeReady stops at the first line still waiting, even when later lines are
 * ready or settled. clear drops everything, so tickets from before it no longer settle.
 */
#include "lobby/OrderedLineQueue.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Takes lines until takeReady gives nothing, which happens at the end or at the first line still
// waiting.
QStringList drain(OrderedLineQueue& queue)
{
    QStringList lines;
    while (std::optional<OrderedLineQueue::Entry> e = queue.takeReady())
        lines << e->line;
    return lines;
}
} // namespace

TEST(OrderedLineQueue, AWaitingLineHoldsBackEveryLineBehindIt)
{
    OrderedLineQueue queue;
    queue.pushReady("first");
    const auto slow = queue.pushWaiting("slow join");
    queue.pushReady("after slow");
    const auto fast = queue.pushWaiting("fast join");
    queue.pushReady("last");

    EXPECT_EQ(drain(queue), QStringList({"first"}));
    // The later lookup answers first: still nothing passes the slow line.
    EXPECT_TRUE(queue.settle(fast, HostFacts{"10.0.0.2", true, 12}));
    EXPECT_EQ(drain(queue), QStringList());
    EXPECT_TRUE(queue.isWaiting(slow));
    EXPECT_FALSE(queue.isWaiting(fast));

    // Settling the front waiter releases it, then the ready line behind it, then the fast join,
    // which still carries the facts settled earlier.
    EXPECT_TRUE(queue.settle(slow, HostFacts{"10.0.0.1", false, std::nullopt}));
    std::optional<OrderedLineQueue::Entry> e = queue.takeReady();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->line, QStringLiteral("slow join"));
    EXPECT_EQ(e->facts.address, QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(e->facts.pinged);
    EXPECT_EQ(queue.takeReady()->line, QStringLiteral("after slow"));
    e = queue.takeReady();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->facts.pinged);
    EXPECT_EQ(e->facts.pingMs, 12);
    EXPECT_EQ(drain(queue), QStringList({"last"}));
    EXPECT_TRUE(queue.isEmpty());
}

TEST(OrderedLineQueue, LateAnswersAfterAClearAreIgnored)
{
    OrderedLineQueue queue;
    const auto old = queue.pushWaiting("join before disconnect");
    // After clear the old ticket reports not waiting. The new ticket below must not be settled by
    // the old one, even though a fresh waiter exists.
    queue.clear();
    EXPECT_FALSE(queue.isWaiting(old));
    const auto fresh = queue.pushWaiting("join after reconnect");
    EXPECT_FALSE(queue.settle(old, HostFacts{"1.2.3.4", false, std::nullopt}));   // no line of the old connection comes back
    EXPECT_FALSE(queue.takeReady().has_value());
    EXPECT_TRUE(queue.settle(fresh, HostFacts{"5.6.7.8", false, std::nullopt}));
    EXPECT_FALSE(queue.settle(fresh, HostFacts{"9.9.9.9", false, std::nullopt})); // answered once only
    EXPECT_EQ(queue.takeReady()->facts.address, QStringLiteral("5.6.7.8"));
}
