// The program's own help viewer: read-only text and the find bar (Ctrl+F), which goes on from
// the cursor, wraps around once and says when the words are nowhere.
#include "ui/HelpViewer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {
// Four lines, which become text blocks 0 to 3. "game" occurs in blocks 0, 2 and 3 but not in block
// 1, which the wrap-around tests rely on.
const QString kText = "Hosting a game\n"
                      "Press Host. GTA2 starts in network mode.\n"
                      "Joining a game\n"
                      "Double-click a game in the list.\n";

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer = new HelpViewer();
        viewer->showText("Skelmar.txt", kText);
        // Waits until the window is shown, so the key clicks reach a live widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    }
    void TearDown() override { delete viewer; }

    // Types into the find bar as a user would, after Ctrl+F.
    void find(const QString& words)
    {
        // Ctrl+F goes to the text view, where a user reading the help would press it.
        QTest::keyClick(viewer->txtHelp, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(viewer->txtFind, words);
    }
    // Each newline in kText starts a new block, so the block number is the line index within
    // kText.
    int selectionLine() const { return viewer->txtHelp->textCursor().block().blockNumber(); }
    QString selected() const { return viewer->txtHelp->textCursor().selectedText(); }

    HelpViewer* viewer = nullptr;
};
} // namespace

TEST_F(HelpViewerTest, ShowsTheTextReadOnly)
{
    EXPECT_EQ(viewer->windowTitle(), "Skelmar.txt");
    EXPECT_EQ(viewer->txtHelp->toPlainText(), kText);
    EXPECT_TRUE(viewer->txtHelp->isReadOnly());
    QTest::keyClicks(viewer->txtHelp, "typed");
    EXPECT_EQ(viewer->txtHelp->toPlainText(), kText);
    viewer->showText("Skelmar.txt", "again");
    EXPECT_EQ(viewer->txtHelp->toPlainText(), "again");
}

TEST_F(HelpViewerTest, CtrlFOpensTheFindBarAndTypingFindsAsItGoes)
{
    EXPECT_TRUE(viewer->fraFind->isHidden());
    find("gam");
    EXPECT_TRUE(viewer->fraFind->isVisible());
    // The first "gam" from the top is in block 0, "Hosting a game".
    EXPECT_EQ(selected(), "gam");
    EXPECT_EQ(selectionLine(), 0);
    // More letters keep the same match while it still fits; Enter goes on to the next one.
    QTest::keyClicks(viewer->txtFind, "e");
    EXPECT_EQ(selected(), "game");
    EXPECT_EQ(selectionLine(), 0);
    QTest::keyClick(viewer->txtFind, Qt::Key_Enter);
    // Enter skips block 1, which has no "game", and lands on block 2.
    EXPECT_EQ(selectionLine(), 2);
    EXPECT_TRUE(viewer->lblFindStatus->text().isEmpty());
}

TEST_F(HelpViewerTest, FindingGoesOnAndWrapsAroundAtTheEndBothWays)
{
    find("game");
    EXPECT_EQ(selectionLine(), 0);
    QTest::keyClick(viewer->txtFind, Qt::Key_Return);
    EXPECT_EQ(selectionLine(), 2);
    QTest::mouseClick(viewer->cmdFindNext, Qt::LeftButton);
    EXPECT_EQ(selectionLine(), 3);
    EXPECT_TRUE(viewer->lblFindStatus->text().isEmpty());
    // F3 from the last match wraps around to block 0, and the status line reports the wrap.
    QTest::keyClick(viewer->txtFind, Qt::Key_F3);
    EXPECT_EQ(selectionLine(), 0);
    EXPECT_EQ(viewer->lblFindStatus->text(), "Continued from the top");
    // Backwards from the first match goes round to the last.
    QTest::keyClick(viewer->txtFind, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selectionLine(), 3);
    EXPECT_EQ(viewer->lblFindStatus->text(), "Continued from the end");
    QTest::mouseClick(viewer->cmdFindPrevious, Qt::LeftButton);
    // Going back from block 3 to block 2 needs no wrap.
    EXPECT_EQ(selectionLine(), 2);
}

TEST_F(HelpViewerTest, WordsThatAreNowhereAreSaidSoAndTheCursorStays)
{
    // "Press" is only in block 1, so the cursor starts there.
    find("Press");
    ASSERT_EQ(selectionLine(), 1);
    // Ctrl+A selects the find text, so the new typing replaces it.
    QTest::keyClick(viewer->txtFind, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(viewer->txtFind, "Host");
    // "Host" alone matches "Press Host." in block 1. Adding "ing a <b>" matches nothing, and the
    // cursor stays where it was.
    QTest::keyClicks(viewer->txtFind, "ing a <b>");
    EXPECT_EQ(viewer->lblFindStatus->text(), "\"Hosting a <b>\" was not found");
    // Plain text format keeps the typed "<b>" from being rendered as markup in the message.
    EXPECT_EQ(viewer->lblFindStatus->textFormat(), Qt::PlainText);
    EXPECT_FALSE(viewer->findNext());
    // Back to words that are there: found again, and the message goes.
    QTest::keyClick(viewer->txtFind, Qt::Key_Backspace);
    QTest::keyClick(viewer->txtFind, Qt::Key_Backspace);
    QTest::keyClick(viewer->txtFind, Qt::Key_Backspace);
    QTest::keyClick(viewer->txtFind, Qt::Key_Backspace);
    EXPECT_EQ(selected(), "Hosting a");
    EXPECT_EQ(selectionLine(), 0);
    EXPECT_TRUE(viewer->lblFindStatus->text().isEmpty());
}

TEST_F(HelpViewerTest, EscapeClosesTheFindBarAndCtrlFBringsItBackWithTheWordsSelected)
{
    find("list");
    // Escape hides the bar but keeps the match selected in the text.
    QTest::keyClick(viewer->txtFind, Qt::Key_Escape);
    EXPECT_TRUE(viewer->fraFind->isHidden());
    EXPECT_EQ(selected(), "list");
    QTest::keyClick(viewer->txtHelp, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(viewer->fraFind->isVisible());
    // Reopening preselects the previous words, so new typing replaces them.
    EXPECT_EQ(viewer->txtFind->selectedText(), "list");
}
