// The window's size: the chat area follows it, and minimizing sends the window to the
// notification area.
#include "frmSkelmar.h"

#include "ChatAreaLayout.h"
#include "DesignLayout.h"

#include <QEvent>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include "desktop/TrayAlerts.h"

#include <QTimer>

namespace {
// The chat view never gets less room than this many lines.
constexpr int MinChatLines = 3;
// The narrowest window (twips) shows the top row whole, up to Disconnect. It must be wider
// than the width at which the chat area stops following the window: there the chat input,
// Send and the user list keep their design places, which lie outside a window that narrow.
constexpr int MinWindowWidth = 9720;
static_assert(MinWindowWidth > chat_area::MinFitWidth);

TwipRect twipsOf(const QWidget* w, qreal dpi)
{
    const QRect g = w->geometry();
    return {chat_area::pixelsToTwips(g.x(), dpi), chat_area::pixelsToTwips(g.y(), dpi),
            chat_area::pixelsToTwips(g.width(), dpi), chat_area::pixelsToTwips(g.height(), dpi)};
}
} // namespace

qreal frmSkelmar::layoutDpi() const
{
    // The same dots per inch the controls were placed with.
    return screen() ? screen()->logicalDotsPerInch() : 96.0;
}

void frmSkelmar::setLayoutLimits()
{
    const qreal dpi = layoutDpi();
    // The controls are placed by hand, so the client area can take any size; the window's own
    // minimum keeps what matters in view, and any height leaves the chat view at least a few
    // lines (the rows above and below it take a fixed part of the height).
    centralWidget()->setMinimumSize(0, 0);
    const int chatMinimum = MinChatLines * txtChat->fontMetrics().lineSpacing() + 2 * txtChat->frameWidth() +
                            2 * int(txtChat->document()->documentMargin());
    setMinimumSize(design::twipsToPixels(MinWindowWidth, dpi),
                   design::twipsToPixels(chat_area::FrameHeight, dpi) + chatMinimum);
    // Opens at the size it was designed for.
    resize(design::twipsToPixels(design::ClientWidth, dpi),
           menuBar()->sizeHint().height() + design::twipsToPixels(design::ClientHeight, dpi));
}

void frmSkelmar::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmSkelmar::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    Form_Resize();
    if (!isMinimized())
        core_.alerts().windowRestored();
}

void frmSkelmar::Form_Resize()
{
    // The last line stays in view, whatever the user scrolled to.
    txtChat->moveCursor(QTextCursor::End);
    txtChat->ensureCursorVisible();

    // A window moved to a screen with more (or fewer) pixels per point redraws its pictures.
    if (!qFuzzyCompare(imgBanner->pixmap().devicePixelRatio(), devicePixelRatioF()))
        drawPictures();

    // A minimized window's size says nothing about where its controls belong.
    if (!isMinimized())
        fitChatArea();

    if (isMinimized())
        sendToTray();
}

void frmSkelmar::fitChatArea()
{
    const qreal dpi = layoutDpi();
    const QRect outer = frameGeometry();
    ChatArea area{twipsOf(txtChat, dpi),  twipsOf(lstUsers, dpi),   twipsOf(lstCountry, dpi),
                  twipsOf(lblCount, dpi), twipsOf(txtChatMsg, dpi), twipsOf(cmdChat, dpi)};
    if (!chat_area::fit(area, chat_area::pixelsToTwips(outer.width(), dpi),
                        chat_area::pixelsToTwips(outer.height(), dpi)))
        return;
    txtChat->setGeometry(design::toPixels(area.txtChat, dpi));
    lstUsers->setGeometry(design::toPixels(area.lstUsers, dpi));
    lstCountry->setGeometry(design::toPixels(area.lstCountry, dpi));
    lblCount->setGeometry(design::toPixels(area.lblCount, dpi));
    txtChatMsg->setGeometry(design::toPixels(area.txtChatMsg, dpi));
    cmdChat->setGeometry(design::toPixels(area.cmdChat, dpi));
}

void frmSkelmar::sendToTray()
{
    // Without a notification area the window stays minimized on the taskbar.
    if (core_.alerts().windowMinimized())
        hide();
}
