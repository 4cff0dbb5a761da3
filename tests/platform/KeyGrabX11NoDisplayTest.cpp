// Where no X server can be had, the key grab blocks nothing, says why, and fails nothing.
#include "platform/linux/KeyGrabX11.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

namespace {

// Checks a grab that cannot be had: grab() fails and holds nothing, the problem names the given
// reason and says nothing is blocked, and release() clears the problem.
void expectNothingHeld(X11KeyGrab& grab, const char* shouldSay)
{
    EXPECT_FALSE(grab.grab());
    EXPECT_FALSE(grab.isGrabbed());
    EXPECT_NE(grab.problem().find(shouldSay), std::string::npos) << grab.problem();
    EXPECT_NE(grab.problem().find("not blocked"), std::string::npos) << grab.problem();
    // Releasing a grab that was never held must still work and leave the problem empty.
    grab.release();
    EXPECT_EQ(grab.problem(), "");
}
} // namespace

TEST(X11KeyGrabWithoutServer, SaysWhyNothingIsBlocked)
{
    {
        SCOPED_TRACE("no DISPLAY");
        // Both variables are cleared, so neither an X nor a Wayland display is named.
        ScopedVariable display("DISPLAY", std::nullopt);
        ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
        X11KeyGrab grab;
        expectNothingHeld(grab, "DISPLAY is not set");
        EXPECT_EQ(grab.unavailable(), "") << "only a test runs without any display: its box stays as it is";
    }
    {
        SCOPED_TRACE("Wayland without Xwayland");
        ScopedVariable display("DISPLAY", std::nullopt);
        // With only WAYLAND_DISPLAY set, Wayland must appear both in the problem and in
        // unavailable().
        ScopedVariable wayland("WAYLAND_DISPLAY", QByteArray("wayland-0"));
        X11KeyGrab grab;
        expectNothingHeld(grab, "Wayland");
        EXPECT_NE(grab.unavailable().find("Wayland"), std::string::npos) << "the box is offered disabled";
    }
    {
        SCOPED_TRACE("a server that is not there");
        // The display is named directly, and the problem must quote it.
        X11KeyGrab grab(":4711");
        expectNothingHeld(grab, "\":4711\"");
        EXPECT_EQ(grab.unavailable(), "") << "a server may come back: the box stays offered";
    }
}
