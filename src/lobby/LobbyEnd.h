#pragma once
#include <QMetaType>
#include <QString>

// Why a lobby connection ended. The session reports it with every end, so the part of the
// program that decides whether to try again does not have to guess from chat texts.
enum class LobbyEndKind {
    UserDisconnect, // the user's Disconnect (or the program ending)
    ServerClosed,   // the server closed the connection (with or without an ERROR line)
    SocketError,    // the connection failed (refused, reset, unreachable, name not found)
    DeadLink,       // nothing arrived for too long, not even the answer to our own PING
    LoginDeadline,  // the server accepted the connection and never finished its greeting
    ConnectTimeout, // the connection was not made within the connect time-out
    Kicked,         // a channel operator kicked the user
    Refused,        // the server means it: banned, channel full, invite only, wrong key
    NickInUse,      // 433: the nick is held, by somebody else or by our own old connection
    NickInvalid,    // 432: the server does not accept the nick at all
    CertificateRefused, // an encrypted lobby's certificate did not check out (or the authority file cannot be used)
};

struct LobbyEnd {
    LobbyEndKind kind = LobbyEndKind::UserDisconnect;
    // The server's or the system's own words where there are any (the ERROR line's reason,
    // the socket's error text); empty otherwise.
    QString detail;
};

Q_DECLARE_METATYPE(LobbyEnd)

// A short plain phrase for the end, as it fits in "Connection lost (...)".
QString lobbyEndPhrase(const LobbyEnd& end);
