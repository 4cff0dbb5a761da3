/*
 * Rotates through a host's addresses, following the last one picked.
 */
#include "LobbyAddressTurn.h"

QString LobbyAddressTurn::next(const QStringList& addresses)
{
    if (addresses.isEmpty())
        return QString();
    const qsizetype used = addresses.indexOf(last_);
    // With [a, b, c] and c last, (2 + 1) % 3 picks a.
    last_ = addresses.at(used < 0 ? 0 : (used + 1) % addresses.size());
    return last_;
}
