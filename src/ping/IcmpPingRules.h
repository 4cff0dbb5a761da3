#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// The address a ping may be sent to, in host byte order: strict dotted-quad text only. Empty
// text, anything else, 0.0.0.0 and 255.255.255.255 give nothing, so no request is sent; the
// last two are what the address conversion of older systems answered for "no address".
std::optional<quint32> icmpTargetAddress(const QString& dottedAddress);

// The ping a measured round trip gives the rest of the program: whole milliseconds, or nothing
// when there was no usable answer. A round trip of 0 ms (a host on this machine: it says
// nothing about the way there) and the value 327700, which the Windows echo call leaves behind
// for some failed requests, count as no answer too.
std::optional<int> pingMsForRoundTrip(std::optional<qint64> roundTripMs);

// The round trip of an answered echo in whole milliseconds, rounded down as the Windows echo
// call reports it: from the wall-clock time taken right before the request left to the time
// the kernel stamped on the reply as it arrived, so however long the reply then waited for a
// busy event loop does not count. The wall clock can be set while a request waits; a
// difference that is negative or longer than the steady clock's view of the whole wait
// (`steadyElapsedNs`, from sending until the reply was read) cannot be the round trip, and the
// steady clock's view is taken instead.
qint64 echoRoundTripMs(qint64 sentWallNs, qint64 receivedWallNs, qint64 steadyElapsedNs);
