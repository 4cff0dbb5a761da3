#pragma once
#include <windows.h>

#include <string>

// Files and folders for the tests, in the prefix's temporary folder.
namespace test_files {

// The folder the test program was started from, where its helper programs are built.
inline std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// A new empty folder named `name` in the temporary folder; empty on failure.
inline std::wstring freshFolder(const std::wstring& name)
{
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    static int made = 0;
    const std::wstring folder =
        std::wstring(temp, length) + name + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++made);
    return CreateDirectoryW(folder.c_str(), nullptr) ? folder : std::wstring();
}

inline bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The whole file, or nothing when it cannot be read.
inline std::string read(const std::wstring& path)
{
    // Shared for writing: the programs that write the logs keep them open.
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0 && text.size() < 1024 * 1024)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// Polls until `done` is true or `timeoutMs` has passed; whether it came true.
template <typename Condition>
bool waitFor(Condition done, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= deadline)
            return done();
        Sleep(20);
    }
    return true;
}

} // namespace test_files
