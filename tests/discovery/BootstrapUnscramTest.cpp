/*
 * Tests Unscram, which writes into its second argument the scrambled text with each character
 * moved one code down in the code page, so "bcd" gives "abc" and "0/7778" gives "/.6667". A
 * character of code 0 throws AppError InvalidArgument, naming the code and the character's
 * position counted from 1. What was made before that character is kept.
 */
#include "common/AnsiCodePage.h"
#include "common/AppError.h"
#include "discovery/BootstrapUnscram.h"

#include <gtest/gtest.h>

namespace {
struct UnscramCase {
    // Printed with a failing case so the reader can tell which case it was.
    const char* name;
    QString scrambled;
    QString plain;
};
} // namespace

TEST(BootstrapUnscram, EveryCharacterBecomesItsLowerNeighbourInTheCodePage)
{
    const UnscramCase cases[] = {
        {"letters", "bcd", "abc"},
        {"empty", "", ""},
        {"punctuation and digits", "0/7778", "/.6667"},
        {"a host name", "jsd/fybnqmf/ofu", "irc.example.net"},
        // Code page neighbours, not Unicode ones: 0x80 is the euro sign, 0x81 is undefined.
        {"euro sign comes from 0x81", fromAnsi("\x81"), fromAnsi("\x80")},
        {"below the euro sign is DEL", fromAnsi("\x80"), QString(QChar(0x7F))},
        {"Latin-1 letters", fromAnsi("\xE1\xFA"), fromAnsi("\xE0\xF9")},
        {"code 1 gives code 0", QString(QChar(1)), QString(QChar(0))},
        // A character the code page lacks travels as "?" and so comes out as ">".
        {"outside the code page", QString(QChar(0x0100)), ">"},
    };
    for (const UnscramCase& c : cases) {
        // Starts with leftover text so each case proves that Unscram replaces the output rather
        // than appending to it.
        QString plain = QStringLiteral("left over from before");
        Unscram(c.scrambled, plain);
        EXPECT_EQ(plain, c.plain) << c.name;
    }
}

TEST(BootstrapUnscram, CodeZeroFailsAndKeepsWhatWasMadeBefore)
{
    QString plain = QStringLiteral("old");
    // The zero sits at index 2, which the message must report as character 3.
    const QString scrambled = QStringLiteral("bc") + QChar(0) + QStringLiteral("de");
    try {
        Unscram(scrambled, plain);
        FAIL() << "a character of code 0 was unscrambled";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), AppError::InvalidArgument);
        EXPECT_TRUE(e.description().contains("code 0")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("character 3")) << e.description().toStdString();
    }
    // "old" is gone and the two characters before the zero remain.
    EXPECT_EQ(plain, "ab");
}
