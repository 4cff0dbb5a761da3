// Without an X server (a console session, a test run offscreen) the window search finds
// nothing and fails quietly instead of ending the program.
#include "platform/ForeignWindows.h"
#include "platform/linux/ForeignWindowsX11.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <optional>

namespace {
// Sets DISPLAY for one test and puts the old value back.
class DisplayVariable {
public:
    explicit DisplayVariable(const std::optional<QByteArray>& value)
        : saved_(qEnvironmentVariableIsSet("DISPLAY") ? std::optional(qgetenv("DISPLAY")) : std::nullopt)
    {
        set(value);
    }
    ~DisplayVariable() { set(saved_); }

private:
    static void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv("DISPLAY", *value);
        else
            qunsetenv("DISPLAY");
    }
    std::optional<QByteArray> saved_;
};

void expectNothingFound(ForeignWindows& windows)
{
    EXPECT_EQ(windows.find("Network GTA2", false), 0u);
    EXPECT_EQ(windows.find("GTA2 Manager", true), 0u);
    EXPECT_FALSE(windows.bringToFront(1));
    EXPECT_FALSE(windows.sendAltC(1));
}
} // namespace

TEST(ForeignWindowsWithoutDisplay, NoDisplayVariable)
{
    DisplayVariable none(std::nullopt);
    X11ForeignWindows windows;
    expectNothingFound(windows);
    expectNothingFound(*makeNativeForeignWindows());
}

TEST(ForeignWindowsWithoutDisplay, DisplayWithNoServerBehindIt)
{
    DisplayVariable gone(QByteArray(":4711"));
    X11ForeignWindows windows;
    expectNothingFound(windows);
    X11ForeignWindows named(":4712");
    expectNothingFound(named);
}
