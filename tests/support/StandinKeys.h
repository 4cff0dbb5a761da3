#pragma once
#include "Gta2Standin.h"

#include <QByteArray>
#include <QList>

class ForeignWindows;

// Typing into the tests' gta2.exe under Wine and reading back, from its log, what its window
// received. Keys go through XTest on `display`; the stand-in's first run in the log is meant.
namespace standin_keys {

struct Tap {
    QByteArray key;                // keysym name: "F8", "Tab", "Super_L"
    QList<QByteArray> modifiers;   // held around it: "Alt_L", "Shift_L"
};

// Windows virtual-key codes as the stand-in logs them.
constexpr int kVkTab = 9, kVkShift = 16, kVkControl = 17, kVkAlt = 18, kVkA = 65, kVkC = 67, kVkLeftWindows = 91,
              kVkRightWindows = 92, kVkF8 = 119;

// Finds the window titled "Network GTA2", brings it to the front and waits until a key typed
// there shows in the log (Wine takes the focus in its own time). False when it never did.
bool focusWindow(ForeignWindows& windows, const gta2_standin::Log& log, const QByteArray& display);

// Types the taps, then A, which nothing holds: keys reach a window in the order typed, so
// once the A is logged everything before it has arrived or never will. The virtual-key codes
// of the presses the window got in between come back; `arrived` says whether the A came.
QList<int> pressesReaching(const gta2_standin::Log& log, const QList<Tap>& taps, const QByteArray& display,
                           bool* arrived = nullptr);

} // namespace standin_keys
