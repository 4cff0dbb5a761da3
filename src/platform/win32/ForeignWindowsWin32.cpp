#include "platform/ForeignWindows.h"

#include "common/AnsiCodePage.h"

#include <windows.h>

namespace {
struct PrefixSearch {
    QString prefix;
    HWND found = nullptr;
};

// Top-most first, as EnumWindows lists them.
BOOL CALLBACK matchPrefix(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<PrefixSearch*>(param);
    char title[1024];
    const int length = GetWindowTextA(window, title, int(sizeof title));
    if (length > 0 && fromAnsi(QByteArray(title, length)).startsWith(search->prefix, Qt::CaseInsensitive)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

class Win32ForeignWindows : public ForeignWindows {
public:
    Id find(const QString& title, bool allowPrefix) override
    {
        if (title.isEmpty())
            return 0;
        if (HWND exact = FindWindowA(nullptr, toAnsi(title).constData()))
            return Id(reinterpret_cast<quintptr>(exact));
        if (!allowPrefix)
            return 0;
        PrefixSearch search{title};
        EnumWindows(&matchPrefix, reinterpret_cast<LPARAM>(&search));
        return Id(reinterpret_cast<quintptr>(search.found));
    }

    bool bringToFront(Id window) override
    {
        const HWND h = reinterpret_cast<HWND>(quintptr(window));
        return window != 0 && IsWindow(h) && SetForegroundWindow(h);
    }

    bool sendAltC(Id window) override
    {
        // Synthesised keys go to the foreground window: never to some other one.
        if (!bringToFront(window) || GetForegroundWindow() != reinterpret_cast<HWND>(quintptr(window)))
            return false;
        INPUT keys[4] = {};
        const WORD codes[4] = {VK_MENU, 'C', 'C', VK_MENU};
        for (int i = 0; i < 4; ++i) {
            keys[i].type = INPUT_KEYBOARD;
            keys[i].ki.wVk = codes[i];
            keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
        }
        return SendInput(4, keys, sizeof(INPUT)) == 4;
    }
};
} // namespace

std::unique_ptr<ForeignWindows> makeNativeForeignWindows() { return std::make_unique<Win32ForeignWindows>(); }
