#pragma once
#include <QString>

// The ten states of the lobby connection, numbered as the status codes have always been.
enum class LobbyStatus {
    Disconnected = 0,
    Open = 1,
    Listening = 2,
    ConnectionPending = 3,
    ResolvingHost = 4,
    HostResolved = 5,
    Connecting = 6,
    Connected = 7,
    Closing = 8,
    Error = 9,
};

// "Disconnected", "Open", ..., "Error": what the status line shows.
QString lobbyStatusText(LobbyStatus status);
