// A Windows program around the program's own low-level keyboard hook
// (src/platform/win32/KeyGrabWin32.cpp), so the tests can run that hook under Wine against
// another program's window, as it runs on Windows against GTA2's.
//
// It sets the hook at start and appends to the file named by PROBE_LOG (a Windows path):
//   held                       the hook is set
//   not-held <problem>         it could not be set
//   released                   by release(), once the file named by PROBE_RELEASE_FILE
//                              (a Windows path) exists
// and ends after PROBE_LIFETIME_MS (default 300000), or when killed: either way the hook
// goes with the process.
#include "platform/win32/KeyGrabWin32.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;

void logLine(const std::string& line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    if (logFile != INVALID_HANDLE_VALUE)
        WriteFile(logFile, text.data(), DWORD(text.size()), &written, nullptr);
}

std::string variable(const char* name)
{
    char value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// How often the release file is looked for.
constexpr UINT kReleaseCheckMs = 50;

UINT milliseconds(const char* name, UINT otherwise)
{
    const std::string text = variable(name);
    const long value = text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
    return value > 0 ? UINT(value) : otherwise;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const std::string logPath = variable("PROBE_LOG");
    if (!logPath.empty())
        logFile = CreateFileA(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);

    Win32KeyGrab grab;
    if (grab.grab())
        logLine("held");
    else
        logLine("not-held " + grab.problem());

    // The hook is called from this thread's message loop, which must therefore keep running.
    const std::string releaseFile = variable("PROBE_RELEASE_FILE");
    UINT_PTR releaseTimer = releaseFile.empty() ? 0 : SetTimer(nullptr, 0, kReleaseCheckMs, nullptr);
    const UINT_PTR lifetimeTimer = SetTimer(nullptr, 0, milliseconds("PROBE_LIFETIME_MS", 300000), nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && releaseTimer && message.wParam == releaseTimer) {
            if (GetFileAttributesA(releaseFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
                KillTimer(nullptr, releaseTimer);
                releaseTimer = 0;
                grab.release();
                logLine(grab.isGrabbed() ? "still-held" : "released");
            }
        } else if (message.message == WM_TIMER && message.wParam == lifetimeTimer) {
            break;
        }
        DispatchMessageA(&message);
    }
    logLine("exit");
    if (logFile != INVALID_HANDLE_VALUE)
        CloseHandle(logFile);
    return 0;
}
