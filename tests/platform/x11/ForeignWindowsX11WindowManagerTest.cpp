// With a window manager running, raising and focusing are its business: the search asks it
// to activate the window (the EWMH way) instead of relying on its own focus request. The
// test plays the window manager on a server of its own, since a second one on a shared
// server would hold up every other program's windows.
#include "support/XvfbDisplay.h"
#include "X11TestWindows.h"
#include "platform/linux/ForeignWindowsX11.h"

#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// Just enough of a window manager: it announces itself and takes the requests sent to the
// root window, but maps, raises and focuses nothing.
class MuteWindowManager {
public:
    explicit MuteWindowManager(const QByteArray& displayName) : display_(XOpenDisplay(displayName.constData()))
    {
        if (!display_)
            return;
        const Window root = DefaultRootWindow(display_);
        check_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
        const Atom supporting = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        const auto* checkBytes = reinterpret_cast<const unsigned char*>(&check_);
        XChangeProperty(display_, root, supporting, XA_WINDOW, 32, PropModeReplace, checkBytes, 1);
        XChangeProperty(display_, check_, supporting, XA_WINDOW, 32, PropModeReplace, checkBytes, 1);
        XSelectInput(display_, root, SubstructureRedirectMask);
        XSync(display_, False);
    }
    ~MuteWindowManager()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    MuteWindowManager(const MuteWindowManager&) = delete;
    MuteWindowManager& operator=(const MuteWindowManager&) = delete;

    bool running() const { return display_ != nullptr; }

    // The next _NET_ACTIVE_WINDOW request, waiting up to five seconds for it.
    bool nextActivation(XClientMessageEvent& out)
    {
        const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        return QTest::qWaitFor(
            [&] {
                while (XPending(display_)) {
                    XEvent e;
                    XNextEvent(display_, &e);
                    if (e.type == ClientMessage && e.xclient.message_type == active) {
                        out = e.xclient;
                        return true;
                    }
                }
                return false;
            },
            5000);
    }

private:
    Display* display_;
    Window check_ = 0;
};
} // namespace

TEST(X11WindowManager, BringToFrontAsksTheWindowManagerToActivateTheWindow)
{
    XvfbDisplay server;
    ASSERT_TRUE(server.start()) << "Xvfb could not be started";
    X11TestWindows windows(server.name().constData());
    ASSERT_TRUE(windows.connected());
    // Unmapped: the window manager, not the search, decides whether to show it.
    const Window client = windows.create("Network GTA2", QByteArray(), 0, false);
    MuteWindowManager wm(server.name());
    ASSERT_TRUE(wm.running());

    X11ForeignWindows search(server.name());
    ASSERT_EQ(search.find("Network GTA2", false), ForeignWindows::Id(client));
    EXPECT_TRUE(search.bringToFront(client));

    XClientMessageEvent request{};
    ASSERT_TRUE(wm.nextActivation(request));
    EXPECT_EQ(request.window, client);
    EXPECT_EQ(request.format, 32);
    EXPECT_EQ(request.data.l[0], 2); // on the user's behalf, so focus-stealing rules let it through
}

TEST(X11WindowManager, AltCWaitsForTheFocusAndIsNotSentWithoutIt)
{
    XvfbDisplay server;
    ASSERT_TRUE(server.start()) << "Xvfb could not be started";
    X11TestWindows windows(server.name().constData());
    ASSERT_TRUE(windows.connected());
    const Window client = windows.create("Netzwerk GTA2", QByteArray(), 0, false);
    MuteWindowManager wm(server.name());
    ASSERT_TRUE(wm.running());

    // This window manager never hands the focus over, so the keys would land elsewhere.
    X11ForeignWindows search(server.name());
    EXPECT_FALSE(search.sendAltC(client));
    XClientMessageEvent request{};
    EXPECT_TRUE(wm.nextActivation(request));
}

TEST(X11WindowManager, StaleAnnouncementOfAGoneWindowManagerIsIgnored)
{
    XvfbDisplay server;
    ASSERT_TRUE(server.start()) << "Xvfb could not be started";
    X11TestWindows windows(server.name().constData());
    ASSERT_TRUE(windows.connected());
    const Window hidden = windows.create("Rete GTA2", QByteArray(), 0, false);
    {
        MuteWindowManager wm(server.name());
        ASSERT_TRUE(wm.running());
    } // its check window goes with its connection; the root keeps naming it

    // Without a window manager a hidden window cannot take the focus.
    X11ForeignWindows search(server.name());
    EXPECT_FALSE(search.bringToFront(hidden));
}
