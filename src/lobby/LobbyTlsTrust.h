#pragma once
#include <QSslConfiguration>
#include <QString>

// What an encrypted lobby connection trusts: the system's certificate authorities and, when the
// player names one, a PEM file of a community's own authorities besides them.
struct LobbyTlsTrust {
    QSslConfiguration configuration;
    // Why the file could not be used (for the chat view); empty when it could.
    QString problem;
};

// A certificate file larger than this is not read: no authority bundle comes near it.
inline constexpr qint64 kMaxAuthorityFileBytes = 4 * 1024 * 1024;

// The client configuration for `caFile` (empty: the system's authorities only). The peer is
// always verified; a file that cannot be read or holds no certificate gives a problem that
// names it, and the connection must not be made.
LobbyTlsTrust lobbyTlsTrust(const QString& caFile);
