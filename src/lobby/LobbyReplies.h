#pragma once
#include "LobbyLine.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the dispatcher reads out of the parameters of the replies it knows. Parameter lists
// are walked with processParam and processRest, as every other part of the program does.

// The nicks of a names reply (353: own nick, channel type, channel, ":" list), without their
// "&", "~", "+" and "@" marks. A word that is nothing but marks names nobody and is skipped.
QStringList namesInReply(const QString& params);

// KICK: the kicked nick (the second parameter) and the reason (the text after the first ":"
// of the parameters, or all of them when there is no ":").
QString kickedNick(const QString& params);
QString kickReason(const QString& params);

// JOIN: the host part of the sender, from the first "@" of the line up to the next blank;
// empty when the line has no "@".
QString joinHost(const QString& line);

// PRIVMSG: the chat view's line for it, or nothing for a private client-to-client query
// (a private text ending in the character of code 1), which is neither shown nor answered.
//  - to the channel: "<nick> text", or "- nick action" for an action;
//  - to the user: "message from <nick> text";
//  - to anyone else: "(!!!) <nick> " and the raw parameters.
std::optional<QString> chatLineFor(const LobbyLine& line, const QString& channelName, const QString& ownNick);
