#include "lobby/WordFunctions.h"

#include "common/AppError.h"

#include <gtest/gtest.h>

namespace {
struct TextCase {
    const char* input;
    const char* expected;
};
} // namespace

TEST(ProcessParam, TakesTheFirstParameterOrTheTrailingText)
{
    const TextCase cases[] = {
        {":hello there, you", "hello there, you"}, // after a leading colon: everything, blanks included
        {":", ""},
        {"#lobby :hi", "#lobby"},                   // before the first blank
        {"nick", "nick"},                           // no blank: unchanged
        {" leading blank", " leading blank"},       // a blank first: unchanged
        {"", ""},
        {"a b c", "a"},
        {"trailing ", "trailing"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(processParam(QString::fromLatin1(c.input)), QString::fromLatin1(c.expected)) << c.input;
}

TEST(ProcessRest, DropsTheFirstParameter)
{
    const TextCase cases[] = {
        {":a b", ""},                 // the trailing part has no rest
        {"nick", ""},                 // no blank
        {"nick ", ""},                // the only blank is the last character
        {"a b c", "b c"},
        {"#lobby :hi there", ":hi there"}, // the trailing part's colon is kept
        {" x", "x"},
        {"", ""},
        {"a  b", " b"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(processRest(QString::fromLatin1(c.input)), QString::fromLatin1(c.expected)) << c.input;
}

TEST(ProcessParam, WalksAnIrcParameterList)
{
    // The names reply: own nick, channel type, channel, then the list.
    const QString params = QStringLiteral("me = #lobby :@op +voice plain");
    EXPECT_EQ(processParam(processRest(processRest(processRest(params)))), QStringLiteral("@op +voice plain"));
}

TEST(AddChar, ReadsAWordAndStopsOnTheBlank)
{
    struct Case {
        const char* text;
        qint16 start;
        const char* word;
        qint16 end;
    };
    const Case cases[] = {
        {"/MSG b hello", 6, "b", 7},       // a one-letter word at the sixth character
        {"/MSG bob hello", 6, "bob", 9},
        {"/MSG  bob", 6, "", 6},           // starting on a blank: empty word, position unchanged
        {"word", 1, "word", 5},            // to the end: one past it
        {"abc", 9, "", 9},                 // past the end: empty word, position unchanged
        {"abc", 4, "", 4},
        {"", 1, "", 1},
        {"a!b c", 1, "a!b", 4},            // "!" is part of a word here
    };
    for (const Case& c : cases) {
        qint16 position = c.start;
        QString word = QStringLiteral("left over");
        AddChar(position, QString::fromLatin1(c.text), word);
        EXPECT_EQ(word, QString::fromLatin1(c.word)) << c.text << " from " << c.start;
        EXPECT_EQ(position, c.end) << c.text << " from " << c.start;
    }
}

TEST(AddChar2, ReadsUpToTheExclamationMark)
{
    struct Case {
        const char* text;
        qint16 start;
        const char* word;
        qint16 end;
    };
    const Case cases[] = {
        {"irc.example.net!6667!#lobby", 1, "irc.example.net", 16},
        {"irc.example.net!6667!#lobby", 17, "6667", 21},
        {"a b!c", 1, "a b", 4}, // blanks belong to the word
        {"!x", 1, "", 1},
        {"tail", 2, "ail", 5},
    };
    for (const Case& c : cases) {
        qint16 position = c.start;
        QString word;
        AddChar2(position, QString::fromLatin1(c.text), word);
        EXPECT_EQ(word, QString::fromLatin1(c.word)) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
    }
}

TEST(SkipValue, StopsOnTheCharacterItself)
{
    struct Case {
        const char* text;
        qint16 start;
        const char* skip;
        qint16 end;
    };
    const Case cases[] = {
        {":bob!u@host JOIN", 1, "@", 7},
        {":bob!u@host JOIN", 7, "@", 7},  // already on it: unchanged
        {"no at sign", 1, "@", 11},       // absent: length plus one
        {"352 me #c u h", 1, " ", 4},
        {"abc", 5, "@", 5},               // past the end: unchanged
        {"a@b", 1, "", 4},                // nothing to find
        {"a@b", 1, "@b", 4},              // one character is compared with the whole skip text
    };
    for (const Case& c : cases) {
        qint16 position = c.start;
        Skip_value(position, QString::fromLatin1(c.text), QString::fromLatin1(c.skip));
        EXPECT_EQ(position, c.end) << c.text << " skip " << c.skip;
    }
}

TEST(WordFunctions, APositionBelowOneIsAnInvalidArgument)
{
    for (const qint16 bad : {qint16(0), qint16(-1), qint16(-32768)}) {
        qint16 position = bad;
        QString word = QStringLiteral("kept");
        try {
            AddChar(position, QStringLiteral("abc"), word);
            ADD_FAILURE() << "AddChar accepted position " << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 5);
            EXPECT_EQ(e.description(), QStringLiteral("Invalid procedure call or argument"));
        }
        EXPECT_EQ(position, bad);
        EXPECT_THROW(AddChar2(position, QStringLiteral("abc"), word), AppError);
        // Even on an empty text: the position is checked before anything else.
        EXPECT_THROW(Skip_value(position, QString(), QStringLiteral("@")), AppError);
    }
}

TEST(WordFunctions, AWalkPastTheLargestPositionOverflowsInsteadOfWrapping)
{
    const QString huge(40000, u'x');
    qint16 position = 1;
    QString word;
    try {
        AddChar(position, huge, word);
        ADD_FAILURE() << "no overflow";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), AppError::Overflow);
    }
    EXPECT_GT(position, 0);
    position = 1;
    EXPECT_THROW(Skip_value(position, huge, QStringLiteral("@")), AppError);
}
