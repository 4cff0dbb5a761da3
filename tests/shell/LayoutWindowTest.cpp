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
        w.trayAlerts().trayHostAvailable = [] { return true; };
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

TEST_F(LayoutWindowTest, AWindowShrunkTo8000TwipsWideLeavesEveryControlWhereItWas)
{
    frmSkelmar& w = startShown();
    resizeOuter(design::twipsToPixels(12000, dpi), design::twipsToPixels(9000, dpi));
    const auto before = controls();

    // The widest outer width that is not above 8000 twips at this screen's dots per inch
    // (exactly 8000 where a pixel divides it, 7995 at 96 dpi).
    int width = design::twipsToPixels(8000, dpi) + 1;
    while (chat_area::pixelsToTwips(width, dpi) > 8000)
        --width;
    resizeOuter(width, design::twipsToPixels(9500, dpi));
    ASSERT_EQ(w.frameGeometry().width(), width);
    EXPECT_EQ(controls(), before);

    // One pixel more and the chat area follows the window again.
    resizeOuter(width + 1, design::twipsToPixels(9500, dpi));
    EXPECT_NE(controls(), before);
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
    QSignalSpy added(&w.trayAlerts().icon(), &TrayIcon::added);
    w.setWindowState(Qt::WindowMinimized);
    w.setWindowState(Qt::WindowMinimized);
    w.Form_Resize(); // another size change while minimized
    EXPECT_EQ(added.size(), 1);
    EXPECT_TRUE(w.trayAlerts().inTray());

    emit w.findChild<SystemNotificationArea*>()->platformIcon()->activated(QSystemTrayIcon::DoubleClick);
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
