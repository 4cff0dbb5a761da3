#include "ShellFixture.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// The chat view takes the lines of a turn of the event loop at its end: one turn, then the view.
QString shownChat(frmSkelmar& w)
{
    QCoreApplication::processEvents();
    return w.txtChat->toPlainText();
}

QString asShown(const QString& logText) { return QString(logText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
} // namespace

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
    QCoreApplication::processEvents();
    EXPECT_EQ(w.txtChat->textCursor().position(), w.txtChat->document()->characterCount() - 1);
    EXPECT_TRUE(w.txtChat->toPlainText().endsWith(QStringLiteral("line 199\n")));
}

TEST_F(ShellTest, ChatViewShowsMarkupAsText)
{
    frmSkelmar& w = start();
    w.displaychat("<b>bold</b> &amp;");
    EXPECT_TRUE(shownChat(w).contains(QStringLiteral("<b>bold</b> &amp;")));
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
    EXPECT_EQ(shownChat(w), asShown(w.chatText()));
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
    shownChat(w);
    w.displaychat(QString(997, u'z')); // 999 over it: the next cut ends on a CR
    shownChat(w);
    w.displaychat("tail"); // a turn of its own, so the view cuts its front by position
    ASSERT_TRUE(w.chatText().startsWith(QStringLiteral("\nbbb")));
    EXPECT_EQ(shownChat(w), asShown(w.chatText()));
}

// A flood arrives in batches of every size; after each, the view is the log's text, within the
// cap, ending on the newest line, with the lines after the first (maybe cut) one whole and in order.
TEST_F(ShellTest, ChatViewTrimmedOverManyBatchesKeepsTheNewestWholeLinesInOrder)
{
    knownGta2Folder();
    frmSkelmar& w = start();
    noTimeStamps();
    int next = 0;
    for (int batch : {1, 7, 300, 1, 2500, 40, 1200, 3, 900, 650, 1, 5000, 2}) {
        for (int i = 0; i < batch; ++i, ++next)
            w.displaychat(QStringLiteral("line %1 ").arg(next) + QString(next % 97, u'.'));
        const QString shown = shownChat(w);
        ASSERT_EQ(shown, asShown(w.chatText())) << "after line " << next;
        EXPECT_LE(w.chatText().size(), 65000 + 110);

        QStringList lines = shown.split(u'\n');
        ASSERT_EQ(lines.takeLast(), QString()); // the text ends with a line end
        lines.removeFirst();                    // the cap may have cut into the first one
        int expected = next - int(lines.size());
        for (const QString& line : lines) {
            ASSERT_EQ(line, QStringLiteral("line %1 ").arg(expected) + QString(expected % 97, u'.'));
            ++expected;
        }
        EXPECT_EQ(w.txtChat->textCursor().position(), w.txtChat->document()->characterCount() - 1);
    }
    // No undo history grows behind the view.
    EXPECT_FALSE(w.txtChat->document()->isUndoRedoEnabled());
    EXPECT_EQ(w.txtChat->document()->availableUndoSteps(), 0);
}

TEST_F(ShellTest, ChatViewTakesABatchLargerThanItsCap)
{
    frmSkelmar& w = start();
    noTimeStamps();
    w.displaychat("first");
    shownChat(w);
    for (int i = 0; i < 3000; ++i) // 3000 x ~60 characters in one turn: nearly three caps
        w.displaychat(QStringLiteral("%1 ").arg(i, 5) + QString(52, u'#'));
    const QString shown = shownChat(w);
    EXPECT_EQ(shown, asShown(w.chatText()));
    EXPECT_FALSE(shown.contains(QStringLiteral("first")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" 2999 ") + QString(52, u'#') + QStringLiteral("\n")));
    EXPECT_LE(shown.size(), 65000 + 60);
}

TEST_F(ShellTest, ChatLinesOfABatchEachCarryATimeStamp)
{
    knownGta2Folder();
    frmSkelmar& w = start();
    settings->setCheck(Settings::Check::TimeStamps, 1);
    for (int i = 0; i < 50; ++i)
        w.displaychat(QStringLiteral("stamped %1").arg(i));
    QStringList lines = shownChat(w).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 50);
    const QRegularExpression stamped(QStringLiteral("^\\d{1,2}\\D\\d{2}\\D\\d{2}.* - stamped (\\d+)$"));
    for (int i = 0; i < 50; ++i) {
        const QRegularExpressionMatch m = stamped.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), i);
    }
}
