// Which low-level key events the Windows keyboard hook swallows.
#include "platform/GameInterruptingKeys.h"

#include <gtest/gtest.h>

TEST(GameInterruptingKeys, SwallowsAltTabTheWindowsKeysAndF8Only)
{
    constexpr std::uint32_t kShift = 0x10, kControl = 0x11, kAlt = 0x12, kF7 = 0x76, kF9 = 0x78, kApps = 0x5D;
    struct Case {
        std::uint32_t key;
        bool altDown;
        bool swallowed;
    };
    const Case cases[] = {
        {game_keys::kTab, true, true},           // Alt+Tab
        {game_keys::kTab, false, false},         // Tab alone types a tab
        {kAlt, true, false},                     // Alt alone passes
        {kAlt, false, false},
        {game_keys::kF8, false, true},           // F8, also with Shift, Ctrl or Alt held
        {game_keys::kF8, true, true},
        {game_keys::kLeftWindows, false, true},  // both Windows keys, whatever is held
        {game_keys::kRightWindows, false, true},
        {game_keys::kLeftWindows, true, true},
        {kF7, false, false},                     // the neighbours pass
        {kF9, true, false},
        {kApps, false, false},
        {kShift, false, false},
        {kControl, true, false},
        {'C', true, false},                      // Alt+C, which GTA2's network window takes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << c.key << (c.altDown ? " with Alt" : ""));
        EXPECT_EQ(game_keys::isInterrupting(c.key, c.altDown), c.swallowed);
    }
}
