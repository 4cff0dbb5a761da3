// The main window as the user resizes and minimizes it.
#include "ShellFixture.h"
#include "ViewRows.h"
#include "desktop/TrayAlerts.h"
#include "ui/SystemNotificationArea.h"
#include "shell/ChatAreaLayout.h"
#include "shell/DesignLayout.h"

#include <QLabel>
#include <QSystemTrayIcon>
#include <QListView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <map>

namespace {
class LayoutWindowTest : public ShellTest {
protected:
    frmSkelmar& startShown()
    {
        frmSkelmar& w = start();
        w.core().alerts().trayHostAvailable = [] { return true; };
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        dpi = w.screen()->logicalDotsPerInch();
        return w;
    }

    // Resizes so that the window's outer size is the given one in pixels.
    void resizeOuter(int width, int height)
    {
        const QSize frame = window->frameGeometry().size() - window->size();
        window->resize(width - frame.width(), height - frame.height());
        QCoreApplication::processEvents();
    }

    std::map<QString, QRect> controls() const
    {
        std::map<QString, QRect> all;
        for (QWidget* w : window->centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            all[w->objectName()] = w->geometry();
        return all;
    }

    QRect pixels(const TwipRect& r) const { return design::toPixels(r, dpi); }

    qreal dpi = 96;
};
} // namespace

// At 8000 twips and below the chat area would stay where it was designed (the rule's own
// tests show that), which is outside so narrow a window: the window never gets that narrow,
// and at its smallest the chat input, Send and the user list are whole and inside it.
TEST_F(LayoutWindowTest, AtItsMinimumSizeTheChatInputSendAndUsersAreInside)
{
    frmSkelmar& w = startShown();
    resizeOuter(design::twipsToPixels(12000, dpi), design::twipsToPixels(9000, dpi));
    const auto before = controls();
    resizeOuter(design::twipsToPixels(8000, dpi), design::twipsToPixels(4000, dpi));
    ASSERT_EQ(w.size(), w.minimumSize()) << "asked for less than the minimum";
    EXPECT_GT(chat_area::pixelsToTwips(w.frameGeometry().width(), dpi), chat_area::MinFitWidth);
    EXPECT_NE(controls(), before) << "the chat area followed the window down";

    const QRect client = w.centralWidget()->rect();
    for (const QWidget* c : std::initializer_list<const QWidget*>{w.txtChatMsg, w.cmdChat, w.lstUsers, w.txtChat}) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_GT(c->width(), 0);
        EXPECT_GT(c->height(), 0);
        EXPECT_TRUE(client.contains(c->geometry())) << "outside the window";
        EXPECT_TRUE(c->isVisible());
    }
    // Nothing overlaps: the input row is below the chat view, the user list beside it.
    EXPECT_GT(w.txtChatMsg->y(), w.txtChat->geometry().bottom());
    EXPECT_GT(w.cmdChat->x(), w.txtChatMsg->geometry().right());
    EXPECT_GT(w.lstUsers->x(), w.txtChat->geometry().right());
    EXPECT_TRUE(client.contains(w.cmdDisconnect->geometry())) << "the top row is whole";
}

TEST_F(LayoutWindowTest, ABiggerWindowMovesTheChatAreaByTheTenSteps)
{
    frmSkelmar& w = startShown();
    if (dpi != 96)
        GTEST_SKIP() << "the expected places are worked out for 96 dpi";
    resizeOuter(800, 600); // 12000 x 9000 twips
    ASSERT_EQ(w.frameGeometry().size(), QSize(800, 600));

    EXPECT_EQ(w.txtChat->geometry(), pixels({120, 4080, 10300, 3500}));
    EXPECT_EQ(w.lstUsers->geometry(), pixels({10520, 2520, 1215, 5100}));
    EXPECT_EQ(w.lstCountry->geometry(), pixels({3000, 2520, 7500, 1380}));
    EXPECT_EQ(w.lblCount->geometry(), pixels({10570, 2160, 1575, 255}));
    EXPECT_EQ(w.txtChatMsg->geometry(), pixels({120, 7660, 10300, 375}));
    EXPECT_EQ(w.cmdChat->geometry(), pixels({10500, 7660, 855, 375}));
    // Everything else keeps its design place.
    TwipRect games;
    ASSERT_TRUE(design::rectOf("lstGames", games));
    EXPECT_EQ(w.lstGames->geometry(), pixels(games));

    // Resizing back and forth lands on the same places: no drift from pixel rounding.
    resizeOuter(1000, 700);
    resizeOuter(800, 600);
    EXPECT_EQ(w.txtChat->geometry(), pixels({120, 4080, 10300, 3500}));
    EXPECT_EQ(w.cmdChat->geometry(), pixels({10500, 7660, 855, 375}));
}

TEST_F(LayoutWindowTest, TheWindowCannotGetSoLowThatTheChatViewVanishes)
{
    frmSkelmar& w = startShown();
    resizeOuter(design::twipsToPixels(12000, dpi), design::twipsToPixels(5200, dpi));
    EXPECT_GE(w.txtChat->height(), 3 * w.txtChat->fontMetrics().lineSpacing());
    EXPECT_GT(w.txtChatMsg->y(), w.txtChat->geometry().bottom());
    EXPECT_LE(w.txtChatMsg->geometry().bottom(), w.centralWidget()->height());
}

TEST_F(LayoutWindowTest, TheWindowOpensAtItsDesignSize)
{
    frmSkelmar& w = startShown();
    EXPECT_EQ(w.centralWidget()->width(), design::twipsToPixels(design::ClientWidth, dpi));
    EXPECT_EQ(w.centralWidget()->height(), design::twipsToPixels(design::ClientHeight, dpi));
    // Every design control is inside the client area at the start.
    EXPECT_LE(w.txtChatMsg->geometry().bottom(), w.centralWidget()->height());
    EXPECT_LE(w.lstUsers->geometry().right(), w.centralWidget()->width());
}

TEST_F(LayoutWindowTest, MinimizingTwiceAddsTheIconOnce)
{
    frmSkelmar& w = startShown();
    QSignalSpy added(&w.core().alerts().icon(), &TrayIcon::added);
    w.setWindowState(Qt::WindowMinimized);
    w.setWindowState(Qt::WindowMinimized);
    w.Form_Resize(); // another size change while minimized
    EXPECT_EQ(added.size(), 1);
    EXPECT_TRUE(w.core().alerts().inTray());

    emit trayAreas.back().get()->platformIcon()->activated(QSystemTrayIcon::DoubleClick);
    w.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(added.size(), 2);
}

TEST_F(LayoutWindowTest, AScrolledUpChatViewJumpsToItsEndOnResize)
{
    frmSkelmar& w = startShown();
    for (int i = 0; i < 200; ++i)
        w.displaychat(QString("line %1").arg(i));
    QScrollBar* bar = w.txtChat->verticalScrollBar();
    QCoreApplication::processEvents();
    bar->setValue(0);
    ASSERT_GT(bar->maximum(), 0);

    // Above the size bound and below it: the caret goes to the end either way.
    for (int width : {design::twipsToPixels(12000, dpi), design::twipsToPixels(7000, dpi)}) {
        bar->setValue(0);
        resizeOuter(width, design::twipsToPixels(9000, dpi) + (width % 7));
        EXPECT_EQ(bar->value(), bar->maximum()) << width;
        EXPECT_TRUE(w.txtChat->textCursor().atEnd());
    }
}
