// Minimizing on a real X server without a window manager or a tray host: the window must stay
// reachable, and with a notification area it really leaves the screen and comes back.
#include "../ShellFixture.h"
#include "desktop/TrayAlerts.h"
#include "ui/SystemNotificationArea.h"

#include <QSystemTrayIcon>
#include <QTest>
#include <X11/Xlib.h>
#include <memory>

namespace {
// Whether the window is mapped, asked of the X server over a connection of our own.
class MapState {
public:
    MapState() : display_(XOpenDisplay(nullptr), &XCloseDisplay) {}
    bool ok() const { return display_ != nullptr; }
    bool viewable(WId window) const
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_.get(), Window(window), &attributes))
            return false;
        return attributes.map_state == IsViewable;
    }

private:
    std::unique_ptr<Display, int (*)(Display*)> display_;
};

class TrayX11Test : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (scripts/test runs this under xvfb-run)";
        ASSERT_TRUE(x.ok());
    }
    bool becomes(WId id, bool viewable)
    {
        return QTest::qWaitFor([&] { return x.viewable(id) == viewable; }, 5000);
    }
    MapState x;
};
} // namespace

TEST_F(TrayX11Test, WithoutATrayHostTheMinimizedWindowStaysOnScreen)
{
    frmSkelmar& w = start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "a bare X server has no notification area";
    w.setWindowState(Qt::WindowMinimized);
    QTest::qWait(200);
    EXPECT_TRUE(x.viewable(w.winId()));
    EXPECT_FALSE(w.core().alerts().inTray());
    EXPECT_FALSE(w.core().alerts().icon().isUp());
}

TEST_F(TrayX11Test, WithATrayHostTheWindowLeavesTheScreenAndADoubleClickBringsItBack)
{
    frmSkelmar& w = start();
    w.core().alerts().trayHostAvailable = [] { return true; };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const WId id = w.winId();

    w.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(becomes(id, false));
    EXPECT_TRUE(w.core().alerts().inTray());

    emit trayAreas.back().get()->platformIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(becomes(w.winId(), true));
    EXPECT_TRUE(w.isMaximized());
    EXPECT_FALSE(w.core().alerts().inTray());
    EXPECT_FALSE(w.core().alerts().icon().isUp());
}
