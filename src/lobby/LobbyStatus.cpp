/*
 * Maps each lobby connection state to the fixed English text the status line shows, one string per
 * enumerator.
 */
#include "LobbyStatus.h"

QString lobbyStatusText(LobbyStatus status)
{
    switch (status) {
    case LobbyStatus::Disconnected: return QStringLiteral("Disconnected");
    case LobbyStatus::Open: return QStringLiteral("Open");
    case LobbyStatus::Listening: return QStringLiteral("Listening");
    // Several words are written with spaces here, so the text is not simply the enumerator's name.
    case LobbyStatus::ConnectionPending: return QStringLiteral("Connection pending");
    case LobbyStatus::ResolvingHost: return QStringLiteral("Resolving host");
    case LobbyStatus::HostResolved: return QStringLiteral("Host resolved");
    case LobbyStatus::Connecting: return QStringLiteral("Connecting");
    case LobbyStatus::Connected: return QStringLiteral("Connected");
    case LobbyStatus::Closing: return QStringLiteral("Closing");
    case LobbyStatus::Error: return QStringLiteral("Error");
    }
    return QString(); // a code outside the ten shows nothing
}
