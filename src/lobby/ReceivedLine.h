#pragma once
#include "LobbyCommand.h"
#include "LobbyLine.h"
#include "games/GameNotices.h"

#include <QString>
#include <optional>

// A NOTICE between copies of the program: its kind and, when it announces a game that can be
// listed, the game.
struct GameNoticeReading {
    NoticeKind kind = NoticeKind::PossibleAnnouncement;
    std::optional<Announcement> game;
};

// A WHO reply (352: own nick, channel, user, host, server, nick, ...): the nick it is about
// and its host field.
struct WhoReplyReading {
    QString nick;
    QString host;
};

// One line as the reader cut it, read once: its command and, for a line the dispatcher acts
// on (":prefix COMMAND params"), its pieces; for a NOTICE and a WHO reply also what they say,
// so the intake (which asks for their hosts' facts) and the dispatcher read them alike.
struct ReceivedLine {
    QString text; // without CR LF
    LobbyCommand command = LobbyCommand::Other;
    std::optional<LobbyLine> parts;
    std::optional<GameNoticeReading> gameNotice; // a NOTICE with its pieces
    std::optional<WhoReplyReading> who;          // a WHO reply long enough to name a host and a nick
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
