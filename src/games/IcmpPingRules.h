#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// The address a ping may be sent to, in host byte order: strict dotted-quad text only. Empty
// text, anything else, 0.0.0.0 and 255.255.255.255 give nothing, so no request is sent; the
// last two are what the address conversion of older systems answered for "no address".
std::optional<quint32> icmpTargetAddress(const QString& dottedAddress);

// The text the game list and the chat show for one ping: whole milliseconds, or "-" when there
// was no answer. A round trip of 0 ms (a host on this machine) and the value 327700, which the
// Windows echo call leaves behind for some failed requests, also show as "-".
QString pingTextForRoundTrip(std::optional<qint64> roundTripMs);
