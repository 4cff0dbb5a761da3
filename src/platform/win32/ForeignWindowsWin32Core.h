#pragma once
#include <cstdint>
#include <string>

// Top-level windows of other programs (GTA2's network window, its manager), found by title,
// raised and sent Alt+C, in plain C++ so it builds and is tested without Qt.
namespace foreign_windows_win32 {

using WindowId = std::uint64_t; // the window's handle; 0: none

// A window whose title equals `title`; with allowPrefix, failing that, the top-most one whose
// title begins with it, ignoring case. 0 for an empty title or when none is found.
WindowId find(const std::wstring& title, bool allowPrefix);
// Restores the window when minimized, raises it and gives it the keyboard; whether it is the
// foreground window now.
bool bringToFront(WindowId window);
// Raises the window and types Alt+C into it; false, with nothing typed, when it could not be
// made the foreground window (synthesised keys go to whichever window that is).
bool sendAltC(WindowId window);

} // namespace foreign_windows_win32
