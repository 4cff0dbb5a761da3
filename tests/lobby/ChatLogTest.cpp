#include "lobby/ChatLog.h"

#include <QThread>
#include <gtest/gtest.h>
#include <utility>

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

// The log against the plain rule it stands for (cut to the last `cap` characters when over it,
// then add the line), over lines that end on a CR, hold a CR LF of their own or are empty, so
// that cuts fall everywhere, through CR LF pairs too.
TEST(ChatLog, KeepsTheSameTextAsCuttingTheWholeStringEveryTime)
{
    constexpr qsizetype cap = 50;
    ChatLog log(cap);
    QString model;
    qsizetype appended = 0;
    const QStringList lines{"a", "", "one two three", "ends in CR\r", "inner\r\nbreak", QString(70, u'x'), "\n", "\r"};
    for (int i = 0; i < 400; ++i) {
        const QString& line = lines[(i * 7 + i / 3) % lines.size()];
        const qsizetype over = model.size() > cap ? model.size() - cap : 0;
        model.remove(0, over);
        model += line + QStringLiteral("\r\n");
        appended += line.size() + 2;

        ASSERT_EQ(log.append(line), over) << "line " << i;
        ASSERT_EQ(log.text(), model) << "line " << i;
        ASSERT_EQ(log.size(), model.size());
        ASSERT_EQ(log.shownSize(), QString(model).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).size())
            << "line " << i;
        ASSERT_EQ(log.tail(7), model.right(7));
        if (i % 13 == 0) {
            ASSERT_EQ(log.takeAppendedCount(), std::exchange(appended, 0));
        }
    }
    EXPECT_EQ(log.tail(1000), model);
}

TEST(ChatLog, TimeStampIsTheSameWithinASecondAndFollowsTheClock)
{
    ChatTimeStamp stamps;
    const QString first = stamps.now();
    EXPECT_FALSE(first.isEmpty());
    // Within a second the stamp is reused; across seconds it changes.
    QString later = stamps.now();
    for (int tries = 0; tries < 300 && later == first; ++tries) {
        QThread::msleep(10);
        later = stamps.now();
    }
    EXPECT_NE(later, first);
    EXPECT_EQ(chatTimeStamp().count(u':'), later.count(u':'));
}
