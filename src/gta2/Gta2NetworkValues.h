#pragma once
#include "settings/cRegistry.h"

#include <QString>

// GTA2's network settings, read by the game when its network dialog opens.
namespace gta2net {
inline const QString kKey = QStringLiteral("software\\dma design ltd\\gta2\\network");
// The player name written when the user has no nick.
inline const QString kDefaultPlayerName = QStringLiteral("GTA2Guy");
} // namespace gta2net

// Writes GTA2's network values under HKEY_LOCAL_MACHINE through `registry` (whose cursor it
// moves): the general defaults where GTA2 has none yet, player names on, the host address as
// TCP/IP DirectPlay address when `joinAddress` is not empty, and `playerName` (the caller
// supplies the default for an empty nick). Values GTA2 chose itself stay unless they must
// change. A registry failure raises AppError and leaves what was written so far.
void writeGta2NetworkValues(cRegistry& registry, const QString& joinAddress, const QString& playerName);

// Removes the host address GTA2 keeps from its last joined game ("TCPIPAddrStringd" and its
// size), so a game hosted next does not open on it. Values that are missing or empty stay as
// they are. A registry failure raises AppError.
void forgetGta2HostAddress(cRegistry& registry);
