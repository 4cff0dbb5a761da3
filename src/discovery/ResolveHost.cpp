#include "ResolveHost.h"

#include "AddressRules.h"
#include "FirstIpv4Lookup.h"
#include "common/AnsiCodePage.h"

namespace {
// The longest name the resolver accepts; names come from the lobby server, so anything
// longer is refused before it reaches the resolver.
constexpr qsizetype kMaxNameLength = 255;
} // namespace

QString resolveHost(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength || name.contains(QChar(0)))
        return QString();
    const std::optional<std::array<std::uint8_t, 4>> address = firstIpv4Address(toAnsi(name).toStdString());
    if (!address)
        return QString();
    const std::array<std::uint8_t, 4>& b = *address;
    return addressToText(Ipv4Bytes{b[0], b[1], b[2], b[3]});
}
