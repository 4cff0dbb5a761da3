#include "ProcessStartWin32Core.h"

#include "SystemMessageWin32.h"

#include <windows.h>

#include <algorithm>

namespace process_win32 {
namespace {

// The block CreateProcessW takes: entries sorted by name regardless of case, as Windows keeps
// them, each ending in a NUL, and one more NUL at the end.
std::wstring environmentBlock(std::vector<std::wstring> entries)
{
    std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        if (entry.empty() || entry.find(L'\0') != std::wstring::npos)
            continue; // would end the block early
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

} // namespace

std::wstring quoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    // Backslashes are literal unless a quote follows them: then each one doubles, and the
    // quote itself is escaped. The closing quote counts as following too.
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
            out += L'"';
        } else {
            out.append(backslashes, L'\\');
            out += c;
        }
        backslashes = 0;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    // The first word is read up to the next quote without escapes; a path holds no quotes.
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments)
        line += L" " + quoteArgument(argument);
    return line;
}

StartOutcome startDetached(const std::wstring& program, const std::vector<std::wstring>& arguments,
                           const std::wstring& workingFolder, int showCommand,
                           const std::vector<std::wstring>* environment)
{
    StartOutcome outcome;
    if (program.find(L'"') != std::wstring::npos) {
        outcome.problem = "a program's path cannot hold a quote";
        return outcome;
    }
    std::wstring line = commandLine(program, arguments); // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(showCommand);
    PROCESS_INFORMATION process{};
    // The program is named on its own as well, so a path with blanks is never searched for
    // piece by piece ("C:\Program.exe" before "C:\Program Files\...").
    std::wstring block = environment ? environmentBlock(*environment) : std::wstring();
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment ? block.data() : nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(),
                        &startup, &process)) {
        outcome.problem = systemMessage(GetLastError());
        return outcome;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    outcome.started = true;
    outcome.processId = process.dwProcessId;
    return outcome;
}

} // namespace process_win32
