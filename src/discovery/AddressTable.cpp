#include "AddressTable.h"

std::optional<AppError> detectAddresses(AddressTable& table, const QList<Ipv4Bytes>& addresses)
{
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (i >= qsizetype(table.size())) {
            // Error 9, the number and text of an index past the end of a fixed table.
            return AppError(9, executableName() + QStringLiteral(".DetectIP"),
                            QStringLiteral("Subscript out of range"));
        }
        table[size_t(i)] = addressToText(addresses[i]);
    }
    return std::nullopt;
}

std::optional<AppError> detectLocalAddresses(AddressTable& table)
{
    return detectAddresses(table, localIpv4Addresses());
}
