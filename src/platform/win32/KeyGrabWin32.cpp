#include "KeyGrabWin32.h"

#include "SystemMessageWin32.h"
#include "platform/GameInterruptingKeys.h"

#include <windows.h>

namespace {

// Runs for every key event of the desktop while keyboard input waits for it: it decides and
// returns at once.
LRESULT CALLBACK swallowGameInterruptingKeys(int code, WPARAM message, LPARAM event)
{
    if (code == HC_ACTION
        && (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(event);
        // Wine leaves LLKHF_ALTDOWN out of the event; Alt's own state, pressed before this
        // key, says the same.
        const bool altDown = (key->flags & LLKHF_ALTDOWN) != 0 || (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
        if (game_keys::isInterrupting(key->vkCode, altDown))
            return 1; // non-zero: Windows drops the event instead of passing it on
    }
    return CallNextHookEx(nullptr, code, message, event);
}

} // namespace

Win32KeyGrab::~Win32KeyGrab() { release(); }

bool Win32KeyGrab::grab()
{
    if (hook_)
        return true;
    problem_.clear();
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD_LL, &swallowGameInterruptingKeys, GetModuleHandleA(nullptr), 0);
    if (!hook) {
        // Systems without low-level hooks (Windows 98) end up here as well.
        problem_ = "Windows did not let Skelmar watch the keyboard (" + systemMessage(GetLastError())
            + "), so ALT-TAB, the Windows keys and F8 are not blocked.";
        return false;
    }
    hook_ = hook;
    return true;
}

void Win32KeyGrab::release()
{
    if (hook_)
        UnhookWindowsHookEx(static_cast<HHOOK>(hook_));
    hook_ = nullptr;
    problem_.clear();
}

bool Win32KeyGrab::isGrabbed() const { return hook_ != nullptr; }

std::string Win32KeyGrab::problem() const { return problem_; }

std::unique_ptr<KeyGrab> createNativeKeyGrab() { return std::make_unique<Win32KeyGrab>(); }
