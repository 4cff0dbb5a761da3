#include "ShellFixture.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>

TEST_F(ShellTest, ChatLinesCarryATimeStampWhileTheSettingIsOn)
{
    frmSkelmar& w = start();
    settings->setCheck(Settings::Check::TimeStamps, 1);
    w.displaychat("hello");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d.* - hello\r\n$")).match(w.chatText()).hasMatch())
        << w.chatText().toStdString();

    // Unchecked, or greyed: the message alone. The dialog's live state counts, saved or not.
    for (int state : {0, 2}) {
        settings->setCheck(Settings::Check::TimeStamps, state);
        w.displaychat("plain");
        EXPECT_TRUE(w.chatText().endsWith(QStringLiteral("\r\nplain\r\n")));
    }
}

TEST_F(ShellTest, ChatViewKeepsTheCaretAtTheEnd)
{
    frmSkelmar& w = start();
    for (int i = 0; i < 200; ++i)
        w.displaychat(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(w.txtChat->textCursor().position(), w.txtChat->document()->characterCount() - 1);
    EXPECT_TRUE(w.txtChat->toPlainText().endsWith(QStringLiteral("line 199\n")));
}

TEST_F(ShellTest, ChatViewShowsMarkupAsText)
{
    frmSkelmar& w = start();
    w.displaychat("<b>bold</b> &amp;");
    EXPECT_TRUE(w.txtChat->toPlainText().contains(QStringLiteral("<b>bold</b> &amp;")));
}

TEST_F(ShellTest, ChatViewFollowsItsTextCap)
{
    frmSkelmar& w = start();
    noTimeStamps();
    const QString chunk(1000, u'x');
    for (int i = 0; i < 80; ++i)
        w.displaychat(chunk);
    EXPECT_LE(w.chatText().size(), 65000 + 1002);
    // What the view shows is the same text, line ends aside.
    EXPECT_EQ(w.txtChat->toPlainText(), QString(w.chatText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(ShellTest, ReportsWithoutALobbySayTheSendFailed)
{
    frmSkelmar& w = start();
    noTimeStamps();
    w.reportError("Error writing to registry: disk full");
    EXPECT_TRUE(w.chatText().endsWith(QStringLiteral("Error writing to registry: disk full\r\nUnable to send data.\r\n")));
}

TEST_F(ShellTest, ChatViewCutThroughALineEndKeepsViewAndTextAlike)
{
    frmSkelmar& w = start();
    noTimeStamps();
    for (int i = 0; i < 65; ++i)
        w.displaychat(QString(998, QChar(u'a' + i % 26))); // 65 x 1000 characters: exactly at the cap
    w.displaychat(QString(997, u'z'));                       // 999 over it: the next cut ends on a CR
    w.displaychat("tail");
    ASSERT_TRUE(w.chatText().startsWith(QStringLiteral("\nbbb")));
    EXPECT_EQ(w.txtChat->toPlainText(), QString(w.chatText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
