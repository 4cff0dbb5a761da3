/*
 * Checks how text typed into the lobby becomes an IRC line plus the echo shown locally, and which
 * keys a nick field accepts. chatOutgoing takes the typed text, the channel and the own nick, and
 * updates a position and a word passed by reference. The tests compare its optional result case by
 * case.
 */
#include "lobby/ChatInput.h"

#include <gtest/gtest.h>

namespace {
// The character with code 1 that wraps CTCP ACTION text for "/me".
const QString kMark = QString(QChar(1));
} // namespace

TEST(ChatInput, TurnsTheInputIntoALineAndAnEcho)
{
    struct Case {
        QString typed;
        QString line;
        QString echo;
    };
    // The cases trace the rules. "/me" and "/msg" are matched in any case, but only when a blank
    // follows. Text after "/me " is kept untrimmed. After "/msg " the addressee runs to the next
    // blank, so a second blank leaves it empty and "bob hi" becomes the message. Plain lines lose
    // only spaces at their ends.
    const Case cases[] = {
        {"hello", "PRIVMSG #lobby :hello", "<me> hello"},
        {"  spaced  ", "PRIVMSG #lobby :spaced", "<me> spaced"},
        {"/me waves", "PRIVMSG #lobby :" + kMark + "ACTION waves" + kMark, "- me waves"},
        {"/mE  waves ", "PRIVMSG #lobby :" + kMark + "ACTION  waves " + kMark, "- me  waves "}, // not trimmed
        {"/ME ", "PRIVMSG #lobby :" + kMark + "ACTION " + kMark, "- me "},
        {"/me", "PRIVMSG #lobby :/me", "<me> /me"},                 // no blank: an ordinary line
        {"/msg bob hi there ", "PRIVMSG bob :hi there", "-> *bob* hi there"},
        {"/MsG bob", "PRIVMSG bob :", "-> *bob* "},
        {"/MSG  bob hi", "PRIVMSG  :bob hi", "-> ** bob hi"},       // two blanks: the addressee is empty
        {"/msgbob hi", "PRIVMSG #lobby :/msgbob hi", "<me> /msgbob hi"},
        {"\tx", "PRIVMSG #lobby :\tx", "<me> \tx"},               // only blanks are trimmed
    };
    for (const Case& c : cases) {
        // position and word are in/out arguments, reset for each case.
        qint16 position = 0;
        QString word;
        const std::optional<ChatOutgoing> out = chatOutgoing(c.typed, "#lobby", "me", position, word);
        ASSERT_TRUE(out.has_value()) << c.typed.toStdString();
        EXPECT_EQ(out->line, c.line) << c.typed.toStdString();
        EXPECT_EQ(out->echo, c.echo) << c.typed.toStdString();
    }
}

TEST(ChatInput, MsgLeavesTheSharedPositionOnTheBlankAfterTheAddressee)
{
    qint16 position = 0;
    QString word;
    ASSERT_TRUE(chatOutgoing("/msg bob hi", "#l", "me", position, word));
    // Counting from 1, position 9 is the blank after "bob" in "/msg bob hi", and word receives the
    // addressee.
    EXPECT_EQ(position, 9);
    EXPECT_EQ(word, QStringLiteral("bob"));
}

TEST(ChatInput, BlanksOnlySendNothing)
{
    // Empty or blank-only input gives no line and leaves position unchanged.
    for (const QString& typed : {QString(), QStringLiteral(" "), QStringLiteral("     ")}) {
        qint16 position = 3;
        QString word = QStringLiteral("w");
        EXPECT_FALSE(chatOutgoing(typed, "#lobby", "me", position, word).has_value());
        EXPECT_EQ(position, 3);
    }
}

TEST(NickKeys, AcceptDigitsLettersAndTheBracketsOnly)
{
    struct Case {
        char16_t key;
        bool accepted;
    };
    const Case cases[] = {
        {u'a', true}, {u'Z', true}, {u'0', true}, {u'9', true}, {u'[', true}, {u'\\', true}, {u']', true},
        {u'^', true}, {u'_', true}, {u'`', true}, {u'{', true}, {u'|', true}, {u'}', true},
        {8, true},                                           // backspace
        {u' ', false}, {u'-', false}, {u'.', false}, {u'@', false}, {u'~', false}, {u'/', false},
        {u':', false}, {u'é', false}, {u'Ä', false}, {13, false}, {22, false}, {127, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nickKeyAccepted(c.key), c.accepted) << int(c.key);
}
