#pragma once
#include "LobbyLine.h"

#include <QString>
#include <QStringView>
#include <QStringList>
#include <optional>

// What the dispatcher reads out of the parameters of the replies it knows. Parameter lists
// are walked with processParam and processRest, as every other part of the program does.

// The marks a names reply may put before a nick when the server does not say which it uses.
inline constexpr QStringView kDefaultNickMarks = u"@%+&~";

// The nicks of a names reply (353: own nick, channel type, channel, ":" list), without the
// marks in front of them (channel operator, voice, ...). A word that is nothing but marks
// names nobody and is skipped.
QStringList namesInReply(const QString& params, QStringView marks = kDefaultNickMarks);

// The nick marks a server's feature reply (005) names in its PREFIX token, "(qaohv)~&@%+"
// giving "~&@%+"; nothing when the line has no usable PREFIX token. "PREFIX=" with no value
// means the server marks nobody.
std::optional<QString> nickMarksFromFeatures(const QString& params);

// KICK: the kicked nick (the second parameter) and the reason (the text after the first ":"
// of the parameters, or all of them when there is no ":").
QString kickedNick(const QString& params);
QString kickReason(const QString& params);

// JOIN: the host part of the sender, from the first "@" of the line up to the next blank;
// empty when the line has no "@".
QString joinHost(const QString& line);

// PRIVMSG: the chat view's line for it and whether it was said in the channel, or nothing for
// a private client-to-client query (see chatLineFor).
struct ReceivedChat {
    QString text;
    bool inChannel = false;
};
std::optional<ReceivedChat> receivedChat(const LobbyLine& line, const QString& channelName, const QString& ownNick);

// PRIVMSG: the chat view's line for it, or nothing for a private client-to-client query
// (a private text ending in the character of code 1), which is neither shown nor answered.
//  - to the channel: "<nick> text", or "- nick action" for an action;
//  - to the user: "message from <nick> text";
//  - to anyone else: "(!!!) <nick> " and the raw parameters.
std::optional<QString> chatLineFor(const LobbyLine& line, const QString& channelName, const QString& ownNick);
