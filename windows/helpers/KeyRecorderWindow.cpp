// A window for the desktop tests: `skelmar_key_recorder TITLE LOG` opens a top-level window
// titled TITLE and appends to the file LOG one line per keyboard message it receives:
//   ready                  the window is shown
//   keydown|syskeydown N   a key went down (N: virtual key code)
//   char|syschar N         a character (N: its code; Alt+C gives "syschar 99")
// It ends when its window is closed or after five minutes.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;

void logLine(const std::string& line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(logFile, text.data(), DWORD(text.size()), &written, nullptr);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        logLine("keydown " + std::to_string(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        logLine("syskeydown " + std::to_string(wParam));
        return 0; // not DefWindowProc: Alt+letter must not open a menu or beep
    case WM_CHAR:
        logLine("char " + std::to_string(wParam));
        return 0;
    case WM_SYSCHAR:
        logLine("syschar " + std::to_string(wParam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 3)
        return 2;
    logFile = CreateFileW(arguments[2], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (logFile == INVALID_HANDLE_VALUE)
        return 3;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SkelmarKeyRecorder";
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, arguments[1], WS_OVERLAPPEDWINDOW, 40, 40, 320, 200,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);
    LocalFree(arguments);
    if (!window)
        return 4;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    logLine("ready");

    SetTimer(window, 1, 5 * 60 * 1000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.hwnd == window)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CloseHandle(logFile);
    return 0;
}
