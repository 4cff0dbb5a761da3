/* A stand-in for gta2.exe in the tests: a 32-bit Windows program that shows GTA2's network
 * window and writes down what it was given, so a test can check what a real copy of the
 * game would have seen.
 *
 * It appends to the file named by STANDIN_LOG (a Windows path, e.g. Z:\tmp\x\standin.log),
 * one line per fact, written straight through so a reader sees each line at once:
 *   start <pid>
 *   arg <i> <text>                    each argument, 0 being the program
 *   cwd <folder>                      the working folder
 *   value <name> <type> <hex bytes>   every value under GTA2's network key (32-bit view)
 *   key-missing <error>               when that key cannot be opened
 *   window <hwnd> | window-failed <error>
 *   keydown|keyup|syskeydown|syskeyup <vk>, char|syschar <code>   (decimal)
 *   closing, exit
 * It ends on WM_CLOSE, or by itself after STANDIN_LIFETIME_MS (default 300000), so a test
 * that dies halfway leaves nothing running for long. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define NETWORK_KEY "Software\\DMA Design Ltd\\GTA2\\Network"
#define WINDOW_TITLE "Network GTA2"
#define MAX_VALUES 256
#define MAX_VALUE_BYTES 4096
#define LIFETIME_TIMER 1

static HANDLE logFile = INVALID_HANDLE_VALUE;

static void logLine(const char* format, ...)
{
    char line[2 * MAX_VALUE_BYTES + 512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (length < 0)
        return;
    if (length > (int)sizeof line - 2)
        length = (int)sizeof line - 2;
    line[length++] = '\n';
    DWORD written = 0;
    if (logFile != INVALID_HANDLE_VALUE)
        WriteFile(logFile, line, (DWORD)length, &written, NULL);
}

static void openLog(void)
{
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("STANDIN_LOG", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    logFile = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, NULL);
}

static void logNetworkValues(void)
{
    HKEY key;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, NETWORK_KEY, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) {
        logLine("key-missing %ld", rc);
        return;
    }
    for (DWORD i = 0; i < MAX_VALUES; ++i) {
        char name[256];
        BYTE data[MAX_VALUE_BYTES];
        DWORD nameLength = sizeof name;
        DWORD dataLength = sizeof data;
        DWORD type = 0;
        rc = RegEnumValueA(key, i, name, &nameLength, NULL, &type, data, &dataLength);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS) {
            logLine("value-error %lu %ld", i, rc);
            continue;
        }
        char hex[2 * MAX_VALUE_BYTES + 1];
        for (DWORD b = 0; b < dataLength; ++b)
            sprintf(hex + 2 * b, "%02x", data[b]);
        hex[2 * dataLength] = '\0';
        logLine("value %s %lu %s", name, type, hex);
    }
    RegCloseKey(key);
}

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        logLine("keydown %u", (unsigned)wParam);
        return 0;
    case WM_KEYUP:
        logLine("keyup %u", (unsigned)wParam);
        return 0;
    /* Answered here rather than by DefWindowProc: a lone Alt would otherwise enter the
     * window's menu mode and swallow the keys after it. */
    case WM_SYSKEYDOWN:
        logLine("syskeydown %u", (unsigned)wParam);
        return 0;
    case WM_SYSKEYUP:
        logLine("syskeyup %u", (unsigned)wParam);
        return 0;
    case WM_CHAR:
        logLine("char %u", (unsigned)wParam);
        return 0;
    case WM_SYSCHAR:
        logLine("syschar %u", (unsigned)wParam);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_TIMER:
        if (wParam == LIFETIME_TIMER) {
            logLine("lifetime-over");
            DestroyWindow(window);
        }
        return 0;
    case WM_CLOSE:
        logLine("closing");
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static UINT lifetimeMs(void)
{
    char text[32];
    DWORD length = GetEnvironmentVariableA("STANDIN_LIFETIME_MS", text, sizeof text);
    if (length == 0 || length >= sizeof text)
        return 300000;
    long value = strtol(text, NULL, 10);
    return value > 0 ? (UINT)value : 300000;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)previous;
    (void)commandLine;
    openLog();
    logLine("start %lu", GetCurrentProcessId());
    for (int i = 0; i < __argc; ++i)
        logLine("arg %d %s", i, __argv[i]);
    char folder[MAX_PATH];
    if (GetCurrentDirectoryA(sizeof folder, folder))
        logLine("cwd %s", folder);
    logNetworkValues();

    WNDCLASSA windowClass = {0};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "Gta2StandIn";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, WINDOW_TITLE, WS_OVERLAPPEDWINDOW, 40, 40, 320,
                                  200, NULL, NULL, instance, NULL);
    if (!window) {
        logLine("window-failed %lu", GetLastError());
        logLine("exit");
        return 1;
    }
    ShowWindow(window, show == SW_HIDE ? SW_SHOWNORMAL : show);
    UpdateWindow(window);
    SetForegroundWindow(window);
    SetTimer(window, LIFETIME_TIMER, lifetimeMs(), NULL);
    logLine("window %p", (void*)window);

    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    logLine("exit");
    if (logFile != INVALID_HANDLE_VALUE)
        CloseHandle(logFile);
    return 0;
}
