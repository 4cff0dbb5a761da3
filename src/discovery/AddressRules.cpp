/*
 * Classifies address texts by their prefix alone. isExternalAddress rejects empty text and the
 * listed prefixes, and for the 172.16–31 block it reads the second number. anyExternal applies
 * that test to each slot of the table.
 */
#include "AddressRules.h"

#include <QStringList>

QString addressToText(const Ipv4Bytes& bytesInNetworkOrder)
{
    const auto& b = bytesInNetworkOrder;
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

namespace {
// 172.16.0.0/12: the second number from 16 to 31. A second part that is no number is not in
// the range.
bool isPrivate172(const QString& address)
{
    if (!address.startsWith(QLatin1String("172.")))
        return false;
    const QString second = address.section(QLatin1Char('.'), 1, 1);
    bool ok = false;
    const int n = second.toInt(&ok);
    return ok && n >= 16 && n <= 31;
}
} // namespace

bool isExternalAddress(const QString& address)
{
    if (address.isEmpty())
        return false;
    static const char* const kPrivatePrefixes[] = {"0.", "127.0.0.", "10.", "192.168"};
    for (const char* prefix : kPrivatePrefixes) {
        if (address.startsWith(QLatin1String(prefix)))
            return false;
    }
    return !isPrivate172(address);
}

bool anyExternal(const AddressTable& table)
{
    // Empty slots fail isExternalAddress, so a table with nothing filled gives false.
    for (const QString& slot : table) {
        if (isExternalAddress(slot))
            return true;
    }
    return false;
}
