#pragma once
#include "platform/LocalAddresses.h"

#include <QString>
#include <array>

// The program's own addresses as dotted-quad texts, one per slot, empty slots unused.
using AddressTable = std::array<QString, 6>;

// 192, 168, 0, 2 -> "192.168.0.2".
QString addressToText(const Ipv4Bytes& bytesInNetworkOrder);

// True when the address could be reached from the internet: not empty and not in the
// unspecified, loopback or private ranges. The tests are on the text, so anything that merely
// starts like a private address counts as private.
bool isExternalAddress(const QString& address);

// True when one slot of the table holds an external address; false means the user sits
// behind a router (or on a private network) and tells other players so.
bool anyExternal(const AddressTable& table);
