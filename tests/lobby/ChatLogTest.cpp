#include "lobby/ChatLog.h"

#include <gtest/gtest.h>

TEST(ChatLog, LinesEndInCrLf)
{
    ChatLog log;
    log.append("one");
    log.append("two");
    EXPECT_EQ(log.text(), QStringLiteral("one\r\ntwo\r\n"));
}

TEST(ChatLog, CutsToTheCapBeforeTheNextLineOnlyWhenOverIt)
{
    ChatLog log;
    // Exactly 65000 characters: nothing is cut.
    log.append(QString(64998, u'a'));
    ASSERT_EQ(log.text().size(), 65000);
    EXPECT_EQ(log.append("x"), 0);
    EXPECT_EQ(log.text().size(), 65003);

    // Ten characters over: the next line first cuts to the last 65000, then is added.
    ChatLog over;
    over.append(QString(65008, u'b'));
    ASSERT_EQ(over.text().size(), 65010);
    EXPECT_EQ(over.append("new"), 10);
    EXPECT_EQ(over.text().size(), 65000 + 5);
    EXPECT_TRUE(over.text().endsWith(QStringLiteral("b\r\nnew\r\n")));
}

TEST(ChatLog, TimeStampHasHoursMinutesAndSeconds)
{
    const QString stamp = chatTimeStamp();
    EXPECT_GE(stamp.count(u':'), 2) << stamp.toStdString();
}
