#include "ForeignWindowsWin32Core.h"

#include <windows.h>

namespace foreign_windows_win32 {
namespace {

HWND handle(WindowId window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
WindowId id(HWND window) { return WindowId(reinterpret_cast<std::uintptr_t>(window)); }

// Titles longer than this are compared by their beginning only.
constexpr int kTitleBuffer = 1024;

struct PrefixSearch {
    const std::wstring* prefix;
    HWND found = nullptr;
};

// Top-most first, as EnumWindows lists them.
BOOL CALLBACK matchPrefix(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<PrefixSearch*>(param);
    wchar_t title[kTitleBuffer];
    const int length = GetWindowTextW(window, title, kTitleBuffer);
    const int prefixLength = int(search->prefix->size());
    if (length >= prefixLength
        && CompareStringOrdinal(title, prefixLength, search->prefix->c_str(), prefixLength, TRUE) == CSTR_EQUAL) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

INPUT key(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    // Programs that read the keyboard's scan codes (DirectInput) see the key too.
    input.ki.wScan = WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

} // namespace

WindowId find(const std::wstring& title, bool allowPrefix)
{
    if (title.empty() || title.size() >= size_t(kTitleBuffer))
        return 0;
    if (HWND exact = FindWindowW(nullptr, title.c_str()))
        return id(exact);
    if (!allowPrefix)
        return 0;
    PrefixSearch search{&title};
    EnumWindows(&matchPrefix, reinterpret_cast<LPARAM>(&search));
    return id(search.found);
}

bool bringToFront(WindowId window)
{
    const HWND target = handle(window);
    if (window == 0 || !IsWindow(target))
        return false;
    if (IsIconic(target))
        ShowWindow(target, SW_RESTORE);
    if (SetForegroundWindow(target) && GetForegroundWindow() == target)
        return true;
    // Windows lets a program that is not in front hand the foreground on only while its input
    // is attached to the thread that has it.
    const DWORD ownThread = GetCurrentThreadId();
    const DWORD frontThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (frontThread != 0 && frontThread != ownThread && AttachThreadInput(ownThread, frontThread, TRUE)) {
        BringWindowToTop(target);
        SetForegroundWindow(target);
        AttachThreadInput(ownThread, frontThread, FALSE);
    }
    return GetForegroundWindow() == target;
}

bool sendAltC(WindowId window)
{
    if (!bringToFront(window))
        return false;
    INPUT keys[4] = {key(VK_MENU, false), key('C', false), key('C', true), key(VK_MENU, true)};
    return SendInput(4, keys, sizeof(INPUT)) == 4;
}

} // namespace foreign_windows_win32
