#pragma once
#include "AddressRules.h"
#include "common/AppError.h"

#include <QList>
#include <optional>

// The program-wide table of local addresses, filled once at start-up.
AddressTable& addressTable();

// Stores the addresses in `table`, slot i for address i, in the order given. Six slots is
// all there is: a seventh address is a failure, returned as the error to show; the slots
// filled before it stay.
std::optional<AppError> detectAddresses(AddressTable& table, const QList<Ipv4Bytes>& addresses);

// Fills addressTable() from the operating system's list of this machine's addresses.
std::optional<AppError> detectAddresses();
