/*
 * Tests the reply helpers that work on a LobbyLine's params or on a raw line. namesInReply strips
 * the leading nick marks from a names list. nickMarksFromFeatures reads the mark set from a PREFIX
 * token. kickedNick and kickReason split a kick. joinHost reads the host from a raw JOIN line.
 * chatLineFor turns a PRIVMSG into display text, or into nothing when the message is ignored.
 */
#include "lobby/LobbyReplies.h"

#include <gtest/gtest.h>

namespace {
// Character 1 both opens an action and closes it: kAction is the opening and kMark the close.
const QString kAction = QChar(1) + QStringLiteral("ACTION");
const QChar kMark = QChar(1);

// Every chat case comes from bob with command PRIVMSG, so only the params change from row to row.
LobbyLine privmsg(const QString& params) { return LobbyLine{QStringLiteral("bob"), QStringLiteral("PRIVMSG"), params}; }
} // namespace

// The list is the text after the first colon, split on blanks with empty pieces dropped. Leading
// marks are removed, and a word made only of marks names nobody.
TEST(NamesReply, GivesTheBareNicks)
{
    struct Case {
        const char* params;
        QStringList nicks;
    };
    const Case cases[] = {
        {"me = #lobby :@op +voice plain", {"op", "voice", "plain"}},
        {"me = #lobby :@+both ~owner &admin", {"both", "owner", "admin"}},
        {"me = #lobby :solo", {"solo"}},
        {"me = #lobby :a b ", {"a", "b"}},   // a trailing blank adds nobody
        {"me = #lobby :", {}},               // an empty list adds nobody
        {"me = #lobby :@ + x", {"x"}},       // marks alone name nobody
        {"me @ #secret :in@side", {"in@side"}}, // only leading marks go
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesInReply(QString::fromLatin1(c.params)), c.nicks) << c.params;
}

// The optional second argument is the exact set of marks to strip. By default five are stripped (~
// & @ % +), so "%half" keeps its "%" only when "@+" is given, and an empty set strips nothing.
TEST(NamesReply, DropsExactlyTheMarksTheServerNamed)
{
    EXPECT_EQ(namesInReply(QStringLiteral("me = #lobby :%half @op"), u"@+"), QStringList({"%half", "op"}));
    EXPECT_EQ(namesInReply(QStringLiteral("me = #lobby :%half @op")), QStringList({"half", "op"})); // the usual five
    EXPECT_EQ(namesInReply(QStringLiteral("me = #lobby :@op"), u""), QStringList({"@op"}));
}

// The PREFIX= token is looked for only among the words before the trailing ":" text. Its marks are
// what follows the closing parenthesis. An empty PREFIX= gives "", meaning no marks, which differs
// from nullopt; nullopt covers a missing token, a missing "(modes)" part, or a 17-mode list.
TEST(NamesReply, TheMarksComeFromTheFeaturesPrefixToken)
{
    struct Case {
        const char* params;
        std::optional<QString> marks;
    };
    const Case cases[] = {
        {"me CHANTYPES=# PREFIX=(qaohv)~&@%+ NETWORK=x :are supported by this server", "~&@%+"},
        {"me PREFIX=(ov)@+ :are supported by this server", "@+"},
        {"me PREFIX= :are supported by this server", ""},                // marks nobody
        {"me CHANTYPES=# NETWORK=x :are supported by this server", std::nullopt},
        {"me PREFIX=ov@+ :are supported", std::nullopt},                   // not "(modes)marks"
        {"me PREFIX=(abcdefghijklmnopq)!\"#$%&'()*+,-./01 :x", std::nullopt}, // longer than any real list
        {"me :PREFIX=(ov)@+ only in the trailing text", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nickMarksFromFeatures(QString::fromLatin1(c.params)), c.marks) << c.params;
}

// kickedNick is the second blank-separated parameter, or empty when there is none. kickReason is
// everything after the first colon, so later colons stay in the reason, or the whole params when
// there is no colon.
TEST(Kick, NamesTheVictimAndTheReason)
{
    EXPECT_EQ(kickedNick(QStringLiteral("#lobby carl :flooding")), QStringLiteral("carl"));
    EXPECT_EQ(kickReason(QStringLiteral("#lobby carl :flooding, again: twice")), QStringLiteral("flooding, again: twice"));
    EXPECT_EQ(kickReason(QStringLiteral("#lobby carl")), QStringLiteral("#lobby carl")); // no ":": all of it
    EXPECT_EQ(kickedNick(QStringLiteral("#lobby")), QStringLiteral("")); // no second parameter
}

// joinHost reads the full raw line, not the params. It takes the text from after the first "@" up
// to the next blank, and gives an empty string when there is no "@" or nothing follows it.
TEST(JoinHost, ReadsFromTheFirstAtSignToTheNextBlank)
{
    EXPECT_EQ(joinHost(QStringLiteral(":bob!~bob@127.0.0.1 JOIN :#lobby")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(joinHost(QStringLiteral(":bob!~bob@host.example JOIN :#lobby")), QStringLiteral("host.example"));
    EXPECT_EQ(joinHost(QStringLiteral(":server JOIN :#lobby")), QString()); // no "@": nothing
    EXPECT_EQ(joinHost(QStringLiteral(":bob!u@")), QString());
}

// Channel text shows as "<nick> text" and actions as "- nick text", with one final character
// always dropped as the closing mark. A message to our own nick shows as "message from <nick>
// text" unless it begins with the mark, in which case it is ignored. Any other target, including a
// channel that differs only in case, is flagged "(!!!)" with the raw params.
TEST(ChatLine, ShowsChannelLinesActionsAndPrivateMessages)
{
    const QString channel = QStringLiteral("#lobby");
    const QString me = QStringLiteral("me");
    struct Case {
        QString params;
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {"#lobby :hello all", "<bob> hello all"},
        {"#lobby hello", "<bob> hello"},                                   // no colon: the word
        {"#lobby :" + kAction + " waves" + kMark, "- bob waves"},          // one-word action
        {"#lobby :" + kAction + " waves at you" + kMark, "- bob waves at you"},
        {"#lobby :" + kAction + " no end", "- bob no en"},                 // the last character is taken for the mark
        {"#lobby :" + kAction + kMark, "- bob"},
        {"#lobby :" + kAction, "- bob"},                                   // a bare ACTION shows no text
        {"#LOBBY :hi", "(!!!) <bob> #LOBBY :hi"},                          // channel names compare exactly
        {"me :psst", "message from <bob> psst"},
        {"me :", "message from <bob> "},
        {"me :" + QString(kMark) + "VERSION" + kMark, std::nullopt},       // a query: ignored
        {"me :odd" + QString(kMark), std::nullopt},
        {"someoneelse :hi", "(!!!) <bob> someoneelse :hi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chatLineFor(privmsg(c.params), channel, me), c.shown) << c.params.toStdString();
}
