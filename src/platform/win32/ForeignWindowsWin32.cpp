/*
 * Adapts the ForeignWindows interface to the plain Win32 functions, turning the Qt title into a
 * wide string; makeNativeForeignWindows returns a fresh, stateless instance on each call.
 */
#include "platform/ForeignWindows.h"

#include "ForeignWindowsWin32Core.h"

namespace {
class Win32ForeignWindows : public ForeignWindows {
public:
    Id find(const QString& title, bool allowPrefix) override
    {
        return foreign_windows_win32::find(title.toStdWString(), allowPrefix);
    }
    bool bringToFront(Id window) override { return foreign_windows_win32::bringToFront(window); }
    bool sendAltC(Id window) override { return foreign_windows_win32::sendAltC(window); }
};
} // namespace

std::unique_ptr<ForeignWindows> makeNativeForeignWindows() { return std::make_unique<Win32ForeignWindows>(); }
