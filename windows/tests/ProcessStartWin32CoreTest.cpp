// Starting a program on its own: from a folder with blanks, in a working folder with blanks,
// with arguments that come back exactly as given.
#include "platform/win32/ProcessStartWin32Core.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

using namespace process_win32;

namespace {

// Arguments that a careless command line breaks: blanks, quotes, backslashes before quotes and
// at the end, an empty one, a tab, text outside ASCII.
const std::vector<std::wstring> kTrickyArguments = {
    L"-n",
    L"two words",
    L"",
    L"say \"hi\"",
    L"C:\\Games\\GTA2\\",
    L"C:\\Program Files\\GTA2\\",
    L"back\\\\\"slashes",
    L"\\\\server\\share",
    L"tab\there",
    L"\"",
    L"caf\u00e9 \u0416",
};

std::string utf8(const std::wstring& text)
{
    // Ask first with a null buffer for the byte count, then fill a string of exactly that size;
    // the explicit length means no terminating NUL is counted, and an empty input gives 0 and so
    // an empty string without a second call.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size_t(size) : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Copies this process's environment so the child started below still gets everything it normally
// inherits, plus one added variable.
std::vector<std::wstring> ownEnvironment()
{
    std::vector<std::wstring> out;
    // The block is a run of NUL-terminated "name=value" strings closed by an extra NUL, so the
    // loop ends at the first empty entry; a null block yields nothing.
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; entry && *entry; entry += std::wcslen(entry) + 1)
        out.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    return out;
}

} // namespace

TEST(ProcessStartWin32, CommandLinesParseBackToTheArguments)
{
    const std::wstring line = commandLine(L"C:\\Program Files\\GTA2\\gta2.exe", kTrickyArguments);
    int count = 0;
    // Parsing the built line with the system's own splitter proves the quoting round-trips.
    wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    std::vector<std::wstring> back(parsed, parsed + count);
    // The parsed strings are copied into `back` before the single block from CommandLineToArgvW is
    // freed.
    LocalFree(parsed);
    // Expect 12 entries: the program plus 11 arguments; a dropped empty argument or a split at a
    // blank changes the count.
    ASSERT_EQ(back.size(), kTrickyArguments.size() + 1) << utf8(line);
    EXPECT_EQ(back[0], L"C:\\Program Files\\GTA2\\gta2.exe");
    for (size_t i = 0; i < kTrickyArguments.size(); ++i)
        EXPECT_EQ(utf8(back[i + 1]), utf8(kTrickyArguments[i])) << "argument " << i << " in " << utf8(line);
    EXPECT_EQ(quoteArgument(L"plain"), L"plain") << "plain words stay as they are";
}

TEST(ProcessStartWin32, AProgramInAFolderWithBlanksGetsItsArgumentsAndFolder)
{
    // freshFolder appends the process id and a counter, so reruns never collide with an old
    // folder.
    const std::wstring root = test_files::freshFolder(L"Skelmar launch test");
    ASSERT_FALSE(root.empty());
    const std::wstring gameFolder = root + L"\\Program Files\\GTA 2";
    ASSERT_TRUE(CreateDirectoryW((root + L"\\Program Files").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(gameFolder.c_str(), nullptr));
    const std::wstring program = gameFolder + L"\\args recorder.exe";
    ASSERT_TRUE(CopyFileW((test_files::programFolder() + L"\\skelmar_args_recorder.exe").c_str(), program.c_str(), FALSE))
        << "the helper program skelmar_args_recorder.exe is not beside the test program";
    // A decoy where a search of the path piece by piece would look first.
    ASSERT_TRUE(CopyFileW(program.c_str(), (root + L"\\Program.exe").c_str(), FALSE));

    // The log's name reaches the program only through the environment it is given.
    const std::wstring log = root + L"\\args.log";
    // The variable must be absent here, so the log name can reach the child only through the
    // passed environment and not by inheritance.
    ASSERT_EQ(GetEnvironmentVariableW(L"SKELMAR_ARGS_LOG", nullptr, 0), 0u);
    std::vector<std::wstring> environment = ownEnvironment();
    environment.push_back(L"SKELMAR_ARGS_LOG=" + log);
    const StartOutcome outcome = startDetached(program, kTrickyArguments, gameFolder, SW_SHOWNORMAL, &environment);
    ASSERT_TRUE(outcome.started) << outcome.problem;
    EXPECT_NE(outcome.processId, 0u);
    // Polls every 20 ms for up to 30 s, because the detached child is not waited on.
    ASSERT_TRUE(test_files::waitFor([&] { return test_files::exists(log); }, 30000)) << "the program never wrote its log";

    // The recorder's log is its working folder, then one line per argument; the empty argument
    // gives an empty line.
    std::string expected = utf8(gameFolder) + "\n";
    for (const std::wstring& argument : kTrickyArguments)
        expected += utf8(argument) + "\n";
    EXPECT_EQ(test_files::read(log), expected);
}

TEST(ProcessStartWin32, AMissingProgramIsReportedInTheSystemsWords)
{
    // An empty working folder is passed; the failure must be reported as system message text, not
    // a numeric code.
    const StartOutcome outcome = startDetached(L"C:\\No Such Folder\\gta2.exe", {L"-n"}, L"", SW_SHOWNORMAL);
    EXPECT_FALSE(outcome.started);
    EXPECT_FALSE(outcome.problem.empty());
    EXPECT_EQ(outcome.problem.find("error "), std::string::npos) << "Windows' words, not a bare number: " << outcome.problem;

    // A program path containing a quote cannot be quoted on a command line and must not start.
    const StartOutcome quoted = startDetached(L"C:\\a\"b.exe", {}, L"", SW_SHOWNORMAL);
    EXPECT_FALSE(quoted.started);
}
