/*
 * Tests the focus side of X11ForeignWindows against the X server in $DISPLAY. bringToFront must
 * give a window the keyboard focus, and must refuse hidden, destroyed, zero or unknown ids without
 * ending the program. sendAltC must deliver Alt+C to a Qt window that was found by its title.
 * KeyTarget widgets, shown through showTarget, count the keys that reach them.
 */
#include "X11TestWindows.h"
#include "platform/linux/ForeignWindowsX11.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// A Qt window that counts the Alt+C presses it receives.
class KeyTarget : public QWidget {
public:
    // Alt+C presses; otherKeys counts every other key except the bare Alt press, which arrives as
    // its own event before C.
    int altC = 0;
    int otherKeys = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_C && (e->modifiers() & Qt::AltModifier))
            ++altC;
        else if (e->key() != Qt::Key_Alt)
            ++otherKeys;
    }
};

QString uniqueTitle(const char* what)
{
    // The pid prefix keeps titles apart when test programs share one X server, e.g. pid 4242 gives
    // "4242: has the focus".
    return QStringLiteral("%1: %2").arg(getpid()).arg(QLatin1String(what));
}

class X11Focus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(windows.connected()) << "these tests need an X server in $DISPLAY";
        // winId() is compared with X window ids from the search, which holds only on the xcb
        // platform.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    void showTarget(KeyTarget& target, const QString& title)
    {
        target.setWindowTitle(title);
        target.resize(200, 100);
        target.show();
        // Waits for the window to be mapped, so find and bringToFront see a viewable window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    }

    X11TestWindows windows;
    X11ForeignWindows search;
};
} // namespace

TEST_F(X11Focus, BringToFrontGivesTheWindowTheKeyboardFocus)
{
    const Window first = windows.create("first", QByteArray());
    const Window second = windows.create("second", QByteArray());
    ASSERT_TRUE(search.bringToFront(first));
    EXPECT_EQ(windows.focus(), first);
    ASSERT_TRUE(search.bringToFront(second));
    EXPECT_EQ(windows.focus(), second);
}

TEST_F(X11Focus, WindowsThatCannotTakeTheFocusAreRefused)
{
    const Window hidden = windows.create("hidden", QByteArray(), 0, false);
    const Window gone = windows.create("gone", QByteArray());
    windows.destroy(gone);
    // 0 is the id find returns when nothing matches.
    EXPECT_FALSE(search.bringToFront(0));
    EXPECT_FALSE(search.bringToFront(hidden));
    // A stale id raises an X error, which must not end the program.
    EXPECT_FALSE(search.bringToFront(gone));
    EXPECT_FALSE(search.sendAltC(gone));
    EXPECT_FALSE(search.bringToFront(ForeignWindows::Id(0x7ffffff0)));
    // The search still works after the errors.
    const Window visible = windows.create("after errors", QByteArray());
    EXPECT_TRUE(search.bringToFront(visible));
}

TEST_F(X11Focus, SendAltCReachesTheQtWindowFoundByTitle)
{
    KeyTarget target;
    const QString title = uniqueTitle("GTA2 en réseau");
    showTarget(target, title);

    const ForeignWindows::Id found = search.find(title, false);
    ASSERT_EQ(found, ForeignWindows::Id(target.winId()));
    // Another window has the focus first: Alt+C must go to the target, not to it.
    const Window other = windows.create("holds the focus", QByteArray());
    ASSERT_TRUE(search.bringToFront(other));

    ASSERT_TRUE(search.sendAltC(found));
    // Keys reach the widget through the X server and Qt's event loop, so this waits up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.altC == 1; }, 5000));
    EXPECT_EQ(target.otherKeys, 0);
    EXPECT_EQ(windows.focus(), Window(target.winId()));
}

TEST_F(X11Focus, SendAltCToAWindowThatCannotTakeTheFocusSendsNothing)
{
    KeyTarget focused;
    showTarget(focused, uniqueTitle("has the focus"));
    ASSERT_TRUE(search.bringToFront(search.find(focused.windowTitle(), false)));

    const Window hidden = windows.create("hidden target", QByteArray(), 0, false);
    EXPECT_FALSE(search.sendAltC(hidden));
    // Gives any stray key time to arrive before checking that none did.
    QTest::qWait(300);
    EXPECT_EQ(focused.altC, 0);
}
