// Where no X server can be had, the key grab blocks nothing, says why, and fails nothing.
#include "platform/linux/KeyGrabX11.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <optional>

namespace {
// Sets (or removes) an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<QByteArray>& value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(saved_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> saved_;
};

void expectNothingHeld(X11KeyGrab& grab, const char* shouldSay)
{
    EXPECT_FALSE(grab.grab());
    EXPECT_FALSE(grab.isGrabbed());
    EXPECT_NE(grab.problem().find(shouldSay), std::string::npos) << grab.problem();
    EXPECT_NE(grab.problem().find("not blocked"), std::string::npos) << grab.problem();
    grab.release();
    EXPECT_EQ(grab.problem(), "");
}
} // namespace

TEST(X11KeyGrabWithoutServer, SaysWhyNothingIsBlocked)
{
    {
        SCOPED_TRACE("no DISPLAY");
        ScopedVariable display("DISPLAY", std::nullopt);
        ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
        X11KeyGrab grab;
        expectNothingHeld(grab, "DISPLAY is not set");
    }
    {
        SCOPED_TRACE("Wayland without Xwayland");
        ScopedVariable display("DISPLAY", std::nullopt);
        ScopedVariable wayland("WAYLAND_DISPLAY", QByteArray("wayland-0"));
        X11KeyGrab grab;
        expectNothingHeld(grab, "Wayland");
    }
    {
        SCOPED_TRACE("a server that is not there");
        X11KeyGrab grab(":4711");
        expectNothingHeld(grab, "\":4711\"");
    }
}
