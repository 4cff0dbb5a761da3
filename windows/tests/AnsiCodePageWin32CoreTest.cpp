// Text through the system's ANSI code page. run-under-wine.sh runs these once in Wine's
// default (Western, 1252) locale and once with a Cyrillic one, where the code page is 1251.
#include "common/win32/AnsiCodePageWin32Core.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace ansi_win32;

TEST(AnsiCodePageWin32, TextTakesTheSystemsCodePage)
{
    std::printf("[   INFO   ] GetACP() = %u\n", GetACP());
    const std::u16string mixed = u"Caf\u00e9 \u0416\u20ac!";
    switch (GetACP()) {
    case 1252:
        EXPECT_EQ(toAnsi(mixed), "Caf\xE9 ?\x80!");
        EXPECT_EQ(fromAnsi("Caf\xE9 \x80"), u"Caf\u00e9 \u20ac");
        break;
    case 1251:
        EXPECT_EQ(toAnsi(mixed), "Caf? \xC6\x88!");
        EXPECT_EQ(fromAnsi("\xC6\xE8\x88"), u"\u0416\u0438\u20ac");
        break;
    default:
        ADD_FAILURE() << "the test knows code pages 1252 and 1251, not " << GetACP();
    }
}

TEST(AnsiCodePageWin32, RoundTripsAndLookAlikes)
{
    EXPECT_EQ(toAnsi(u""), "");
    EXPECT_EQ(fromAnsi(""), u"");
    EXPECT_EQ(fromAnsi(toAnsi(u"plain ASCII \\ \"quoted\"")), u"plain ASCII \\ \"quoted\"");
    // A full-width quote and backslash must not become the real ones.
    EXPECT_EQ(toAnsi(u"\uFF02\uFF3C"), "??");
}

// Only run with a Cyrillic locale: the code page Wine gives the process follows it.
TEST(AnsiCodePageCyrillic, TheCodePageIs1251)
{
    EXPECT_EQ(GetACP(), 1251u);
}
