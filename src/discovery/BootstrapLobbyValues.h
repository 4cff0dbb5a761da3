#pragma once
#include "BootstrapBody.h"

#include <QString>
#include <functional>
#include <optional>

class AppError;

// Where the lobby is: the configured defaults, overridden field by field by a current
// bootstrap reply.
struct LobbyValues {
    QString channel; // without the leading "#"
    QString channelKey;
    QString host;
    QString port;
};

// The defaults with every field the reply carries unscrambled over them. A field that fails
// to unscramble is passed to reportFailure and keeps what was unscrambled before the failure.
LobbyValues applyBootstrapFields(const BootstrapFields& fields, LobbyValues defaults,
                                 const std::function<void(const AppError&)>& reportFailure);

// The values go into IRC lines ("JOIN #channel key") and the connect call. A blank or a
// control character would change what those lines say (a line break starts a new command),
// so such a value is refused. Returns what is wrong for the chat view, or empty when all is well.
QString lobbyValuesProblem(const LobbyValues& values);

// The port as a number from 1 to 65535, written in decimal digits only.
std::optional<quint16> lobbyPortNumber(const QString& text);
