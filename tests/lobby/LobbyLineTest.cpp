/*
 * Table-driven tests for splitLobbyLine and keepAliveAnswer, run over raw received lines.
 * splitLobbyLine returns an optional LobbyLine holding prefixNick, command and params, or nothing
 * when the line lacks a prefix or parameters. keepAliveAnswer returns the optional PONG text for a
 * line. Every check streams the input line into its failure message, so a failing row can be told
 * apart.
 */
#include "lobby/LobbyLine.h"

#include <gtest/gtest.h>

// The nick runs from after the leading colon to the first "!" if that comes before the first
// blank, otherwise to the first blank. The command is the next word, unchanged in case. The params
// are everything after the blank that follows the command, and may be empty.
TEST(LobbyLine, SplitsPrefixCommandAndParameters)
{
    struct Case {
        const char* line;
        const char* nick;
        const char* command;
        const char* params;
    };
    // Example: for ":a!b!c JOIN :#lobby" the nick stops at the first "!" and gives "a", and the
    // params keep their leading colon.
    const Case cases[] = {
        {":bob!~b@127.0.0.1 PRIVMSG #lobby :hi there", "bob", "PRIVMSG", "#lobby :hi there"},
        {":irc.test.local 001 me :Welcome", "irc.test.local", "001", "me :Welcome"}, // no "!": up to the blank
        {":a!b!c JOIN :#lobby", "a", "JOIN", ":#lobby"},
        {":srv NOTICE x!y :z", "srv", "NOTICE", "x!y :z"},  // a "!" behind the first blank is not the prefix's
        {":bob!u@h quit :bye", "bob", "quit", ":bye"},       // the command word as received
        {": PART #x", "", "PART", "#x"},
        {":n!u@h CMD ", "n", "CMD", ""},
    };
    for (const Case& c : cases) {
        // ASSERT_TRUE ends the test on a missing value, so the dereferences below never touch an
        // empty optional.
        const std::optional<LobbyLine> line = splitLobbyLine(QString::fromLatin1(c.line));
        ASSERT_TRUE(line.has_value()) << c.line;
        EXPECT_EQ(line->prefixNick, QString::fromLatin1(c.nick)) << c.line;
        EXPECT_EQ(line->command, QString::fromLatin1(c.command)) << c.line;
        EXPECT_EQ(line->params, QString::fromLatin1(c.params)) << c.line;
    }
}

// A line is refused when it does not start with ":" (a leading blank counts too), when it holds
// only a prefix, or when no blank follows the command.
TEST(LobbyLine, IgnoresLinesWithoutPrefixOrWithoutParameters)
{
    for (const char* line : {"NOTICE AUTH :*** Looking up your hostname", "PING :irc.test.local", "", ":",
                             ":server", ":bob!u@h QUIT", " :bob!u@h PART #x"})
        EXPECT_FALSE(splitLobbyLine(QString::fromLatin1(line)).has_value()) << line;
}

// The answer is "PONG " plus the text starting five characters after the first exact-case "PING"
// anywhere in the line, and there is none when that text is empty. Example: in "PINGxy" the "x" is
// skipped as if it were the blank, which leaves "y".
TEST(KeepAlive, AnswersWithTheTextFiveCharactersAfterPing)
{
    struct Case {
        const char* line;
        const char* answer; // nullptr: no answer
    };
    const Case cases[] = {
        {"PING :irc.test.local", "PONG :irc.test.local"},
        {"PING :12345", "PONG :12345"},
        {":bob!u@h PRIVMSG #lobby :PING me later", "PONG me later"}, // any line holding PING
        {":bob!u@h PRIVMSG #lobby :a PING b PING c", "PONG b PING c"},  // the first PING counts
        {":bob!u@h PRIVMSG #lobby :ping me", nullptr},                 // exact case only
        {"PING", nullptr},                                             // nothing after it
        {":bob!u@h PRIVMSG #lobby :PING", nullptr},
        {"PING ", nullptr},                                            // one character: nothing to echo
        {"PINGxy", "PONG y"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> answer = keepAliveAnswer(QString::fromLatin1(c.line));
        if (c.answer) {
            ASSERT_TRUE(answer.has_value()) << c.line;
            EXPECT_EQ(*answer, QString::fromLatin1(c.answer)) << c.line;
        } else {
            // value_or prints the unexpected answer without dereferencing an empty optional.
            EXPECT_FALSE(answer.has_value()) << c.line << " -> " << answer.value_or(QString()).toStdString();
        }
    }
}
