#pragma once
#include <cstdint>

// The keys that throw a player out of a running full-screen game, by Windows virtual-key
// code: Alt+Tab and the Windows keys switch away from it, and so does F8. They are swallowed
// on press and release; Tab alone, Alt alone and every other key pass.
namespace game_keys {
constexpr std::uint32_t kTab = 0x09;
constexpr std::uint32_t kLeftWindows = 0x5B;
constexpr std::uint32_t kRightWindows = 0x5C;
constexpr std::uint32_t kF8 = 0x77;

// altDown: Alt was held when the key event happened (bit 0x20 of a low-level event's flags).
constexpr bool isInterrupting(std::uint32_t virtualKey, bool altDown)
{
    return (virtualKey == kTab && altDown) || virtualKey == kF8 || virtualKey == kLeftWindows
        || virtualKey == kRightWindows;
}
} // namespace game_keys
