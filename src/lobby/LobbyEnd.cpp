/*
 * Turns each way a lobby connection can end into the short phrase for "Connection lost (...)". For
 * a server close or a socket failure, it adds the server's or the system's own words when there
 * are any.
 */
#include "LobbyEnd.h"

QString lobbyEndPhrase(const LobbyEnd& end)
{
    switch (end.kind) {
    case LobbyEndKind::UserDisconnect: return QStringLiteral("you disconnected");
    case LobbyEndKind::ServerClosed:
        // The server's reason is quoted and a socket's error text is not, so an ERROR reason of
        // bye reads: the server closed the connection: "bye".
        return end.detail.isEmpty() ? QStringLiteral("the server closed the connection")
                                    : QStringLiteral("the server closed the connection: \"%1\"").arg(end.detail);
    case LobbyEndKind::SocketError:
        return end.detail.isEmpty() ? QStringLiteral("the connection failed")
                                    : QStringLiteral("the connection failed: %1").arg(end.detail);
    case LobbyEndKind::DeadLink: return QStringLiteral("the server stopped answering");
    case LobbyEndKind::LoginDeadline: return QStringLiteral("the server did not finish logging you in");
    case LobbyEndKind::ConnectTimeout: return QStringLiteral("the server could not be reached in time");
    case LobbyEndKind::Kicked: return QStringLiteral("you were kicked");
    case LobbyEndKind::Refused: return QStringLiteral("the server refused the login");
    case LobbyEndKind::NickInUse: return QStringLiteral("your name is in use");
    case LobbyEndKind::NickInvalid: return QStringLiteral("your name was refused");
    case LobbyEndKind::CertificateRefused: return QStringLiteral("the server's certificate did not check out");
    }
    // Every kind returns above, so this is reached only by a value outside the enumeration, which
    // gets an empty phrase.
    return QString();
}
