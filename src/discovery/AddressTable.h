#pragma once
#include "AddressRules.h"
#include "common/AppError.h"

#include <QList>
#include <optional>

// Stores the addresses in `table`, slot i for address i, in the order given. Six slots is
// all there is: a seventh address is a failure, returned as the error to show; the slots
// filled before it stay.
std::optional<AppError> detectAddresses(AddressTable& table, const QList<Ipv4Bytes>& addresses);

// Fills `table` from the operating system's list of this machine's addresses.
std::optional<AppError> detectLocalAddresses(AddressTable& table);
