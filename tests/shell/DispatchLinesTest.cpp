#include "DispatchFixture.h"
#include "ViewRows.h"

namespace {
const QString kMark = QString(QChar(1));
} // namespace

TEST_F(DispatchTest, KeepAliveIsAnsweredForEveryLineHoldingPing)
{
    struct Case {
        QString line;
        QStringList sent;
        QStringList shown;
    };
    const Case cases[] = {
        {"PING :irc.test.local", {"PONG :irc.test.local"}, {}},
        // A chat line holding PING is answered too, and still shown.
        {":bob!u@h PRIVMSG #lobby :PING me later", {"PONG me later"}, {"<bob> PING me later"}},
        // Nothing to echo: no stray PONG, no error, and the line is still handled.
        {":bob!u@h PRIVMSG #lobby :PING", {}, {"<bob> PING"}},
        {":bob!u@h PRIVMSG #lobby :say PING ", {}, {"<bob> say PING "}},
        {"PING", {}, {}},
    };
    for (const Case& c : cases) {
        markChat();
        feed(c.line);
        EXPECT_EQ(sentLines(), c.sent) << c.line.toStdString();
        EXPECT_EQ(newChat(), c.shown) << c.line.toStdString();
    }
}

TEST_F(DispatchTest, LinesThatAreNotActedOnLeaveNoTrace)
{
    for (const char* line : {":irc.test.local 001 me :Welcome to the test lobby", "NOTICE AUTH :*** Looking up",
                             ":irc.test.local 431 me :No nickname given", ":irc.test.local 999 me x y",
                             ":bob!u@h QUIT", ":onlyprefix", ""}) {
        feed(QString::fromLatin1(line));
        EXPECT_EQ(newChat(), QStringList()) << line;
        EXPECT_EQ(sentLines(), QStringList()) << line;
    }
    EXPECT_EQ(shownCount(w().lstUsers), 0);
}

TEST_F(DispatchTest, ChatLinesShowWhoSaidWhatAsPlainText)
{
    feed(":irc.test.local PRIVMSG #lobby :from the server");         // no "!": the whole name
    feed(":bob!~b@127.0.0.1 PRIVMSG #lobby :" + kMark + "ACTION waves" + kMark); // one-word action
    feed(":bob!~b@127.0.0.1 privmsg #lobby :<b>bold</b> &amp;");     // the command in any case
    feed(":bob!~b@127.0.0.1 PRIVMSG me :psst");
    feed(":bob!~b@127.0.0.1 PRIVMSG me :" + kMark + "VERSION" + kMark); // a query: neither shown nor answered
    feed(":bob!~b@127.0.0.1 PRIVMSG #other :hi");
    EXPECT_EQ(newChat(), QStringList({"<irc.test.local> from the server", "- bob waves", "<bob> <b>bold</b> &amp;",
                                      "message from <bob> psst", "(!!!) <bob> #other :hi"}));
    EXPECT_EQ(sentLines(), QStringList());
    EXPECT_TRUE(w().txtChat->toPlainText().contains(QStringLiteral("<b>bold</b> &amp;")));
}

TEST_F(DispatchTest, AnErrorInALineIsReportedAndTheNextLineIsHandled)
{
    // Longer than a position can count: the word functions overflow on the host of this JOIN.
    // (The reader never hands over such a line; processCommand may still be given one.)
    feed(":" + QString(40000, u'x') + " JOIN :#lobby");
    feed(":bob!u@h PRIVMSG #lobby :still here");
    EXPECT_EQ(newChat(), QStringList({"Error processing a reply from the Skelmar server: Overflow", "<bob> still here"}));
    EXPECT_EQ(sentLines(), QStringList({"PRIVMSG Brannoc : processing: Overflow6"}));
    EXPECT_EQ(shownCount(w().lstUsers), 0);
}
