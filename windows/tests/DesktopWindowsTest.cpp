// Windows of another program on a real (Wine) desktop: found by title, raised, typed Alt+C
// into; and the low-level keyboard hook keeping the game-interrupting keys from the window in
// front until it is released. Needs an X server (run-under-wine.sh --display).
#include "platform/win32/ForeignWindowsWin32Core.h"
#include "platform/win32/KeyGrabWin32.h"
#include "platform/win32/ProcessStartWin32Core.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using foreign_windows_win32::WindowId;

namespace {

// Reads the whole log file again on every call, so each call sees what the recorder has appended
// by then.
std::vector<std::string> lines(const std::wstring& log)
{
    std::vector<std::string> out;
    std::istringstream text(test_files::read(log));
    for (std::string line; std::getline(text, line);)
        out.push_back(line);
    return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A window of the key recorder program (helpers/KeyRecorderWindow.cpp), closed at the end.
class RecorderWindow {
public:
    // The log file is named after the title inside the test folder, so each recorder window writes
    // a log of its own.
    RecorderWindow(const std::wstring& folder, const std::wstring& title) : title_(title), log_(folder + L"\\" + title + L".log")
    {
        const std::wstring program = test_files::programFolder() + L"\\skelmar_key_recorder.exe";
        // The recorder is given the title and the log path as its two arguments, which matches the
        // three-entry command line it expects.
        const process_win32::StartOutcome started = process_win32::startDetached(program, {title, log_}, folder, SW_SHOWNORMAL);
        if (!started.started) {
            problem_ = "the key recorder could not be started: " + started.problem;
            return;
        }
        // The recorder writes "ready" once its window is shown. A timeout is recorded as a
        // problem, but the window is still looked up.
        if (!test_files::waitFor([&] { return contains(lines(log_), "ready"); }, 60000))
            problem_ = "the key recorder's window did not come up";
        // The lookup uses the exact title, without prefix matching.
        window_ = foreign_windows_win32::find(title_, false);
    }
    ~RecorderWindow()
    {
        // WM_CLOSE makes the recorder destroy its window, which ends its message loop and the
        // process.
        if (window_)
            PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window_)), WM_CLOSE, 0, 0);
    }

    const std::string& problem() const { return problem_; }
    WindowId window() const { return window_; }
    HWND handle() const { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window_)); }
    std::vector<std::string> received() const { return lines(log_); }

private:
    std::wstring title_;
    std::wstring log_;
    std::string problem_;
    WindowId window_ = 0;
};

class DesktopWindows : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    const std::wstring folder = test_files::freshFolder(L"Skelmar desktop");
};

INPUT keyEvent(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    // Both the virtual key and its scan code are filled in, from MapVirtualKeyW.
    input.ki.wScan = WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Presses and releases `key`, holding `modifier` (0: none) around it.
void tap(WORD key, WORD modifier = 0)
{
    std::vector<INPUT> events;
    if (modifier)
        events.push_back(keyEvent(modifier, false));
    events.push_back(keyEvent(key, false));
    events.push_back(keyEvent(key, true));
    if (modifier)
        events.push_back(keyEvent(modifier, true));
    // All events go in one SendInput call, so they are inserted in a row without other input mixed
    // in between.
    SendInput(UINT(events.size()), events.data(), sizeof(INPUT));
}

// The hook runs on a thread of its own whose message loop Windows calls it from.
class HookThread {
public:
    // The constructor returns once the grab has been tried, or after 30 seconds; ready_ is an
    // auto-reset event.
    HookThread()
    {
        ready_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &HookThread::run, this, 0, &threadId_);
        WaitForSingleObject(ready_, 30000);
    }
    ~HookThread()
    {
        // WM_QUIT makes GetMessageW return 0, which ends the loop; the grab object is then
        // destroyed on its own thread.
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, 30000);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    bool held() const { return held_; }
    const std::string& problem() const { return problem_; }
    // Releases the keys on the hook's own thread; whether they are free afterwards.
    bool release()
    {
        PostThreadMessageW(threadId_, WM_APP, 0, 0);
        // The auto-reset event is signalled again by the hook thread after it handles WM_APP, so
        // this waits for that release.
        return WaitForSingleObject(ready_, 30000) == WAIT_OBJECT_0 && !held_;
    }

private:
    static DWORD WINAPI run(void* self)
    {
        auto* hook = static_cast<HookThread*>(self);
        // The grab is created on this thread because Windows calls a low-level hook from the
        // message loop of the thread that installed it.
        Win32KeyGrab grab;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, for PostThreadMessage
        // grab() is tried only after PeekMessageW, so a WM_APP or WM_QUIT posted after ready_ is
        // signalled is not lost.
        hook->held_ = grab.grab();
        hook->problem_ = grab.problem();
        SetEvent(hook->ready_);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_APP) {
                grab.release();
                hook->held_ = grab.isGrabbed();
                SetEvent(hook->ready_);
            }
            DispatchMessageW(&message);
        }
        return 0;
    }

    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    // held_ is written on the hook thread and read on the test thread.
    volatile bool held_ = false;
    std::string problem_;
};

// Types the game-interrupting keys and then `marker`, and gives what the window received
// from the first of them up to the marker.
std::vector<std::string> interruptingKeysReaching(const RecorderWindow& window, WORD marker)
{
    // Only lines logged after this point are returned, so earlier taps do not count.
    const size_t before = window.received().size();
    tap(VK_F8);
    tap(VK_TAB, VK_MENU);
    tap(VK_LWIN);
    tap(VK_RWIN);
    // The marker is typed last, so once its key-down is logged, the keys before it have either
    // arrived or been swallowed.
    tap(marker);
    const std::string markerLine = "keydown " + std::to_string(marker);
    test_files::waitFor([&] { return contains(window.received(), markerLine); }, 30000);
    std::vector<std::string> all = window.received();
    // std::min keeps the start inside the list even if fewer lines are read than before.
    return std::vector<std::string>(all.begin() + std::min(before, all.size()), all.end());
}

} // namespace

TEST_F(DesktopWindows, WindowsAreFoundByTitleRaisedAndTypedAltCInto)
{
    const RecorderWindow alpha(folder, L"Skelmar Test Window Alpha");
    ASSERT_EQ(alpha.problem(), "");
    const RecorderWindow beta(folder, L"Skelmar Test Window Beta");
    ASSERT_EQ(beta.problem(), "");

    EXPECT_NE(alpha.window(), 0u);
    EXPECT_NE(alpha.window(), beta.window());
    // With prefix matching off, a partial title finds nothing.
    EXPECT_EQ(foreign_windows_win32::find(L"skelmar test window al", false), 0u) << "no prefix without allowPrefix";
    // With prefix matching on, the search ignores case.
    EXPECT_EQ(foreign_windows_win32::find(L"skelmar test window al", true), alpha.window()) << "prefix, any case";
    // A title longer than the window's title does not match.
    EXPECT_EQ(foreign_windows_win32::find(L"Skelmar Test Window Alpha and more", true), 0u);
    // An empty title matches nothing.
    EXPECT_EQ(foreign_windows_win32::find(L"", true), 0u);

    EXPECT_TRUE(foreign_windows_win32::bringToFront(beta.window()));
    EXPECT_EQ(GetForegroundWindow(), beta.handle());
    ShowWindow(alpha.handle(), SW_MINIMIZE);
    EXPECT_TRUE(foreign_windows_win32::bringToFront(alpha.window()));
    EXPECT_EQ(GetForegroundWindow(), alpha.handle());
    // bringToFront also restores a minimized window.
    EXPECT_FALSE(IsIconic(alpha.handle())) << "a minimized window is restored";
    // A window id of 0 makes both bringToFront and sendAltC return false.
    EXPECT_FALSE(foreign_windows_win32::bringToFront(0));
    EXPECT_FALSE(foreign_windows_win32::sendAltC(0));

    ASSERT_TRUE(foreign_windows_win32::sendAltC(alpha.window()));
    // 99 is 'c', so Alt+C shows up as a system character in the recorder's log.
    EXPECT_TRUE(test_files::waitFor([&] { return contains(alpha.received(), "syschar 99"); }, 30000))
        << "Alt+C did not arrive as WM_SYSCHAR 'c'";
    EXPECT_FALSE(contains(beta.received(), "syschar 99")) << "Alt+C went to the other window too";
}

TEST_F(DesktopWindows, TheHookKeepsTheInterruptingKeysFromTheWindowUntilReleased)
{
    const RecorderWindow game(folder, L"Skelmar Test Game");
    ASSERT_EQ(game.problem(), "");
    ASSERT_TRUE(foreign_windows_win32::bringToFront(game.window()));

    // Before the hook, the marker 'A' (virtual key 65) and F8 (119) both reach the window, so the
    // later absences are caused by the hook.
    const std::vector<std::string> before = interruptingKeysReaching(game, 'A');
    ASSERT_TRUE(contains(before, "keydown 65")) << "keys do not reach the window at all";
    EXPECT_TRUE(contains(before, "keydown 119")) << "F8 does not reach the window even without the hook";

    HookThread hook;
    ASSERT_TRUE(hook.held()) << hook.problem();
    const std::vector<std::string> held = interruptingKeysReaching(game, 'B');
    ASSERT_TRUE(contains(held, "keydown 66")) << "the hook swallowed the marker key";
    // The swallowed keys are F8 (119), Tab with and without Alt (9), and the left and right
    // Windows keys (91 and 92).
    for (const char* swallowed : {"keydown 119", "syskeydown 9", "keydown 9", "keydown 91", "keydown 92", "syskeydown 91"})
        EXPECT_FALSE(contains(held, swallowed)) << swallowed << " reached the window through the hook";
    // Alt (18) still reaches the window; only Tab pressed with it is kept back.
    EXPECT_TRUE(contains(held, "syskeydown 18")) << "Alt itself was swallowed";

    ASSERT_TRUE(hook.release());
    // After release() the same keys reach the window again.
    const std::vector<std::string> released = interruptingKeysReaching(game, 'C');
    ASSERT_TRUE(contains(released, "keydown 67"));
    EXPECT_TRUE(contains(released, "keydown 119")) << "F8 is still swallowed after release()";
    EXPECT_TRUE(contains(released, "syskeydown 9")) << "Alt+Tab is still swallowed after release()";
}
