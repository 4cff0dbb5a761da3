#pragma once
#include <QString>
#include <optional>

// What the chat input line turns into: the line sent to the lobby server and the echo shown in
// the chat view. "/me " and "/msg " (any case, trailing blank required) are the two commands;
// anything else goes to the channel.
struct ChatOutgoing {
    QString line; // without CR LF
    QString echo;
};

// Nothing when the input is blanks only (it is then left in the box). "/msg " picks its
// addressee with AddChar from position 6, through the caller's shared position and word, which
// are left where AddChar stopped.
std::optional<ChatOutgoing> chatOutgoing(const QString& typed, const QString& channelName, const QString& nick,
                                         qint16& parsePos, QString& parseWord);

// Trims blanks (only blanks, not tabs or other white space) from both ends.
QString trimBlanks(const QString& text);

// The nick box's key filter: true when a typed character may go into a nick. Digits and the
// characters from "A" to "}" are allowed (letters and [ \ ] ^ _ ` { | }), and backspace still
// works; every other character, blank and control key included, is dropped.
bool nickKeyAccepted(char16_t keyCode);
