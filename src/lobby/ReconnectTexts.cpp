// What the chat view says about the keeper trying again: why a connection was lost and when
// the next attempt comes.
#include "LobbyTexts.h"

#include <algorithm>

namespace {
// Rounds to the nearest second, with at least 1: 1499 ms gives "1 s", 1500 gives "2 s", and 200
// gives "1 s".
QString secondsText(int ms) { return QStringLiteral("%1 s").arg(std::max(1, (ms + 500) / 1000)); }
} // namespace

ChatLine reconnectLine(const ReconnectEvent& event)
{
    using Kind = ReconnectEvent::Kind;
    // Only LostForGood is an Error line. Stopped and LostForGood name no wait, since no further
    // attempt follows.
    switch (event.kind) {
    case Kind::Stopped: return {QStringLiteral("Stopped reconnecting. Press Connect to log in again."), ChatLineKind::Info};
    case Kind::LostForGood:
        return {QStringLiteral("Connection lost (%1). Press Connect to log in again.").arg(lobbyEndPhrase(event.end)),
                ChatLineKind::Error};
    case Kind::NameStillHeld:
        return {QStringLiteral("Your name %1 is still held by your old connection on the server. Keeping it and trying "
                               "again in %2.")
                    .arg(event.nick, secondsText(event.waitMs)),
                ChatLineKind::Info};
    case Kind::Lost:
        return {QStringLiteral("Connection lost (%1). Trying again in %2.").arg(lobbyEndPhrase(event.end), secondsText(event.waitMs)),
                ChatLineKind::Info};
    case Kind::RetryFailed:
        return {QStringLiteral("Reconnecting failed (%1). Trying again in %2.")
                    .arg(lobbyEndPhrase(event.end), secondsText(event.waitMs)),
                ChatLineKind::Info};
    }
    // A kind outside the switch gives an empty Info line.
    return {};
}

void LobbyTexts::follow(LobbyKeeper& keeper)
{
    // Each event is turned into a line by reconnectLine and leaves through the same chatLine
    // signal as the session's lines, so the chat shows both in one stream.
    connect(&keeper, &LobbyKeeper::reconnectEvent, this, [this](const ReconnectEvent& event) {
        const ChatLine line = reconnectLine(event);
        emit chatLine(line.text, line.kind);
    });
}
