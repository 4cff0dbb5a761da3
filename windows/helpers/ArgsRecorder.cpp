// Started by the tests of the program starter: writes its working folder and then its
// arguments, as its own command line parses them, one per line (UTF-8), to the file named by
// SKELMAR_ARGS_LOG, and renames it into place so the test never reads half of it.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {
std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 1 ? size_t(size - 1) : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}
} // namespace

int main()
{
    wchar_t log[MAX_PATH];
    const DWORD logLength = GetEnvironmentVariableW(L"SKELMAR_ARGS_LOG", log, MAX_PATH);
    if (logLength == 0 || logLength >= MAX_PATH)
        return 2;
    wchar_t folder[MAX_PATH];
    const DWORD folderLength = GetCurrentDirectoryW(MAX_PATH, folder);
    if (folderLength == 0 || folderLength >= MAX_PATH)
        return 3;
    std::string text = utf8(folder) + "\n";
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; arguments && i < count; ++i)
        text += utf8(arguments[i]) + "\n";
    LocalFree(arguments);

    const std::wstring partial = std::wstring(log) + L".partial";
    const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    return ok && MoveFileExW(partial.c_str(), log, MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
