/*
 * readReceivedLine classifies a line's command once as a LobbyCommand and keeps the raw text. It
 * fills parts only when the line splits into prefix, command and params. keepAliveReply and
 * serverClosingReason read that classified result, so they decide from the command, not from a
 * search through the text.
 */
#include "lobby/ReceivedLine.h"

#include <gtest/gtest.h>

// The command word matches in any case, with or without a prefix. Numerics 353, 005, 422 and 475
// get their own values, while other numerics and unknown words such as "JOINS" are Other. parts
// exists only for a prefixed line with a blank after the command, so unprefixed PING and ERROR
// lines are classified but carry no parts.
TEST(ReceivedLine, ReadsTheCommandOnceWithOrWithoutPrefix)
{
    struct Case {
        const char* line;
        LobbyCommand command;
        bool actedOn; // has the pieces the dispatcher needs
    };
    const Case cases[] = {
        {":bob!u@h PRIVMSG #lobby :hi", LobbyCommand::Privmsg, true},
        {":bob!u@h privmsg #lobby :hi", LobbyCommand::Privmsg, true},
        {":srv 353 me = #lobby :a b", LobbyCommand::Names353, true},
        {":srv 005 me PREFIX=(ov)@+ :are supported", LobbyCommand::Isupport005, true},
        {":srv 422 me :MOTD File is missing", LobbyCommand::NoMotd422, true},
        {":srv 475 me #lobby :Cannot join", LobbyCommand::BadChannelKey475, true},
        {":srv 001 me :Welcome", LobbyCommand::Other, true},
        {":srv 37A me :x", LobbyCommand::Other, true},
        {":bob!u@h JOINS #lobby", LobbyCommand::Other, true},
        {"PING :irc.test.local", LobbyCommand::Ping, false},
        {"ERROR :Closing link", LobbyCommand::Error, false},
        {":bob!u@h QUIT", LobbyCommand::Quit, false}, // no blank behind the command: not acted on
        {":onlyprefix", LobbyCommand::Other, false},
        {"", LobbyCommand::Other, false},
    };
    for (const Case& c : cases) {
        const ReceivedLine line = readReceivedLine(QString::fromLatin1(c.line));
        EXPECT_EQ(line.command, c.command) << c.line;
        EXPECT_EQ(line.parts.has_value(), c.actedOn) << c.line;
        EXPECT_EQ(line.text, QString::fromLatin1(c.line));
    }
}

// Only a line whose command is PING is answered, in any case and with or without a prefix. The
// reply echoes the text after the command, so a PRIVMSG that merely contains "PING" gets nothing,
// unlike with keepAliveAnswer.
TEST(ReceivedLine, OnlyAPingWithSomethingToEchoIsAnswered)
{
    struct Case {
        const char* line;
        const char* answer; // nullptr: none
    };
    const Case cases[] = {
        {"PING :irc.test.local", "PONG :irc.test.local"},
        {"PING 12345", "PONG 12345"},
        {":srv PING :tok", "PONG :tok"},
        {"ping :x", "PONG :x"},
        {"PING", nullptr},
        {"PING ", nullptr},
        {":srv 005 me CASEMAPPING=rfc1459 :are supported", nullptr},
        {":bob!u@h PRIVMSG #lobby :PING me", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> answer = keepAliveReply(readReceivedLine(QString::fromLatin1(c.line)));
        if (c.answer) {
            EXPECT_EQ(answer, std::optional<QString>(QString::fromLatin1(c.answer))) << c.line;
        } else {
            EXPECT_FALSE(answer.has_value()) << c.line;
        }
    }
}

// The reason is the ERROR line's parameter with its leading colon removed, or a bare word as
// given. It is empty when there is no parameter or when the command is not ERROR.
TEST(ReceivedLine, AnErrorLineGivesTheServersReason)
{
    EXPECT_EQ(serverClosingReason(readReceivedLine(QStringLiteral("ERROR :Closing link: (me@127.0.0.1) [Invalid password.]"))),
              QStringLiteral("Closing link: (me@127.0.0.1) [Invalid password.]"));
    EXPECT_EQ(serverClosingReason(readReceivedLine(QStringLiteral("ERROR bare"))), QStringLiteral("bare"));
    EXPECT_EQ(serverClosingReason(readReceivedLine(QStringLiteral("ERROR"))), QString());
    EXPECT_EQ(serverClosingReason(readReceivedLine(QStringLiteral(":bob!u@h PRIVMSG #lobby :ERROR :x"))), QString());
}
