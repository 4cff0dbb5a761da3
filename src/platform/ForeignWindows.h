#pragma once
#include <QString>
#include <QtGlobal>
#include <memory>

// Windows of other programs (GTA2, its manager), found by title. On Linux these are X11
// windows (GTA2 runs under Wine and its windows carry their Windows titles); on Windows
// top-level windows. Without a display nothing is found.
class ForeignWindows {
public:
    using Id = quint64; // 0: no window
    virtual ~ForeignWindows() = default;
    // A window whose title equals `title`; with allowPrefix, failing that, one whose title
    // begins with it.
    virtual Id find(const QString& title, bool allowPrefix) = 0;
    // Raises the window and gives it the keyboard focus; false when that failed.
    virtual bool bringToFront(Id window) = 0;
    // Sends Alt+C to the window (after bringing it to the front).
    virtual bool sendAltC(Id window) = 0;
};

// The operating system's own window search (the backend built for it: X11 or Windows).
std::unique_ptr<ForeignWindows> makeNativeForeignWindows();
