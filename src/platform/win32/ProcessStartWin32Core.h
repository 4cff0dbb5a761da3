#pragma once
#include <string>
#include <vector>

// Starts a program on its own through CreateProcessW, in plain C++ so it builds and is tested
// without Qt. The program is named by its full path and the arguments are quoted so that the
// started program's own parsing (CommandLineToArgvW, the C runtime) gives them back exactly:
// folders with blanks, quotes and backslashes in arguments, empty arguments.
namespace process_win32 {

// One argument as it must appear on a command line.
std::wstring quoteArgument(const std::wstring& argument);
// The whole command line: the program (quoted, as its own first word), then each argument.
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

struct StartOutcome {
    bool started = false;
    unsigned long processId = 0;
    std::string problem; // when not started: the system's reason, in its words (UTF-8)
};

// Starts `program` (a full path) with `arguments` in `workingFolder` (the caller's when empty),
// its window shown as `showCommand` says (SW_SHOWNORMAL, SW_SHOWMAXIMIZED, ...), with the
// caller's environment or, when given, exactly `environment` ("NAME=value" entries). Nothing
// is waited for and no handle is kept: the program outlives the caller.
StartOutcome startDetached(const std::wstring& program, const std::vector<std::wstring>& arguments,
                           const std::wstring& workingFolder, int showCommand,
                           const std::vector<std::wstring>* environment = nullptr);

} // namespace process_win32
