#include "lobby/UserList.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

TEST(UserList, KeepsAlphabeticalOrderIgnoringCase)
{
    UserList users;
    for (const char* nick : {"zed", "Bob", "alice", "[afk]", "Carl", "bob", "_x", "9lives"})
        users.add(QString::fromLatin1(nick));
    // Digits, then "[" and "_" (between the upper and lower case letters by code, but case is
    // ignored, so they come before every letter), then the letters whatever their case.
    EXPECT_EQ(users.nicks(), QStringList({"9lives", "[afk]", "_x", "alice", "Bob", "bob", "Carl", "zed"}));
}

TEST(UserList, FindsExactlyAndAddsEachNickOnce)
{
    UserList users;
    EXPECT_EQ(users.add("Bob"), 0);
    EXPECT_EQ(users.add("Bob"), -1);          // there already: nothing added
    EXPECT_EQ(users.find("bob"), -1);         // finding is case-sensitive
    EXPECT_EQ(users.add("bob"), 1);           // so a nick differing in case is another user
    EXPECT_EQ(users.add("alice"), 0);
    EXPECT_EQ(users.find("Bob"), 1);
    EXPECT_EQ(users.find("bob"), 2);
    EXPECT_EQ(users.remove("BOB"), -1);
    EXPECT_EQ(users.remove("Bob"), 1);
    EXPECT_EQ(users.nicks(), QStringList({"alice", "bob"}));
    EXPECT_EQ(users.remove("Bob"), -1);
    EXPECT_EQ(users.size(), 2);
}

TEST(UserList, StaysSortedAndFindableThroughManyChanges)
{
    // Random adds and removes against a plain reference list: the rows given back are where
    // the nick is or was, and the list never loses its order.
    UserList users;
    QStringList reference;
    QRandomGenerator random(7);
    const QString letters = QStringLiteral("aAbB[_");
    for (int step = 0; step < 3000; ++step) {
        QString nick;
        for (int i = 0, n = 1 + random.bounded(3); i < n; ++i)
            nick += letters.at(random.bounded(letters.size()));
        if (random.bounded(3) == 0) {
            const qsizetype row = users.remove(nick);
            EXPECT_EQ(row >= 0, reference.removeOne(nick));
        } else {
            const qsizetype row = users.add(nick);
            if (!reference.contains(nick)) {
                ASSERT_GE(row, 0);
                reference << nick;
            } else {
                EXPECT_EQ(row, -1);
            }
            if (row >= 0) {
                EXPECT_EQ(users.at(row), nick);
            }
        }
    }
    std::sort(reference.begin(), reference.end(), &UserList::sortsBefore);
    EXPECT_EQ(users.nicks(), reference);
    for (qsizetype i = 1; i < reference.size(); ++i)
        EXPECT_LE(QString::compare(reference.at(i - 1), reference.at(i), Qt::CaseInsensitive), 0);
}
