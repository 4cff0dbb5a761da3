#pragma once
#include "LobbyCommand.h"
#include "LobbyLine.h"

#include <QString>
#include <optional>

// One line as the reader cut it, read once: its command and, for a line the dispatcher acts
// on (":prefix COMMAND params"), its pieces.
struct ReceivedLine {
    QString text; // without CR LF
    LobbyCommand command = LobbyCommand::Other;
    std::optional<LobbyLine> parts;
    bool cut = false; // the reader dropped the line's end (it was too long)
};

ReceivedLine readReceivedLine(QString text, bool cut = false);

// The answer to the server's keep-alive: "PONG " and the PING's parameters. Only a line whose
// command is PING is answered (with or without a prefix); one without parameters gets nothing,
// as the server would only refuse an empty PONG.
std::optional<QString> keepAliveReply(const ReceivedLine& line);

// What an ERROR line says: the server's reason for closing the connection, after the ":" of
// its parameters (or all of them); empty for other lines.
QString serverClosingReason(const ReceivedLine& line);
