#pragma once
#include <QString>
#include <optional>

// One line from the lobby server, split as ":prefix COMMAND params".
struct LobbyLine {
    QString prefixNick; // between the leading ":" and the first "!" or blank
    QString command;    // the word after the first blank, as received
    QString params;     // everything after the blank behind the command, ":" and all
};

// Splits a line; nothing for a line without a leading ":", without a blank behind the prefix
// or without a blank behind the command word (such lines are not acted on).
std::optional<LobbyLine> splitLobbyLine(const QString& line);

// The keep-alive answer to a line that holds "PING" anywhere: "PONG " followed by the text
// that starts five characters after the start of that "PING" (so "PING :token" is answered
// with "PONG :token"). Nothing when nothing stands there to echo: a "PING" at the very end of
// a line, or followed by one character only, gets no answer rather than an empty "PONG " that
// the server would only refuse.
std::optional<QString> keepAliveAnswer(const QString& line);
