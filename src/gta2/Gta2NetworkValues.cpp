/*
 * Writes GTA2's network settings into the program's registry through cRegistry, whose class,
 * section and value keys act as a cursor that each read or write first moves. General defaults are
 * filled in only when empty, while the join address values and the player name are overwritten on
 * every call. forgetGta2HostAddress clears the stored address through the same cursor.
 */
#include "Gta2NetworkValues.h"

#include "DirectPlayAddress.h"

namespace {
void writeDword(cRegistry& registry, const QString& name, qint32 value)
{
    registry.setValueKey(name);
    registry.setValueType(regtype::Dword);
    registry.setValue(Variant::fromInt32(value));
}

// A REG_BINARY write through cRegistry stores two bytes fewer than the array it is given.
void writeBinary(cRegistry& registry, const QString& name, const QByteArray& bytes)
{
    registry.setValueKey(name);
    registry.setValueType(regtype::Binary);
    registry.setValue(Variant::fromBytes(bytes + QByteArray(2, '\0')));
}

// Missing and empty values read as something of length 0.
bool isUnset(cRegistry& registry, const QString& name)
{
    registry.setValueKey(name);
    return registry.Value().length() == 0;
}

void writeDwordIfUnset(cRegistry& registry, const QString& name, qint32 value)
{
    if (isUnset(registry, name))
        writeDword(registry, name, value);
}

void writeAddressValues(cRegistry& registry, const QString& joinAddress)
{
    const QByteArray hostText = utf16WithNul(joinAddress);
    writeBinary(registry, QStringLiteral("TCPIPAddrStringd"), hostText);
    // The size recorded is that of the text before writeBinary pads it, so it matches the byte
    // count the store keeps.
    writeDword(registry, QStringLiteral("TCPIPAddrStrings"), qint32(hostText.size()));

    const QByteArray connection = directPlayAddress(joinAddress);
    writeBinary(registry, QStringLiteral("UseConnectiond"), connection);
    writeDword(registry, QStringLiteral("UseConnections"), qint32(connection.size()));

    // A protocol GTA2 stored itself is its own choice.
    if (isUnset(registry, QStringLiteral("UseProtocold")))
        writeBinary(registry, QStringLiteral("UseProtocold"), directplay::guidBytes(directplay::kTcpIpProvider));
    // 16 is the byte length of the GUID written above, in the same pattern where each ...s value
    // holds the size of its ...d partner.
    writeDwordIfUnset(registry, QStringLiteral("UseProtocols"), 16);
}
} // namespace

void writeGta2NetworkValues(cRegistry& registry, const QString& joinAddress, const QString& playerName)
{
    registry.setClassKey(hkey::LocalMachine);
    registry.setSectionKey(gta2net::kKey);

    writeDwordIfUnset(registry, QStringLiteral("game_time_limit"), 0);
    writeDwordIfUnset(registry, QStringLiteral("f_limit"), 10);
    writeDwordIfUnset(registry, QStringLiteral("protocol_selected"), 0);
    // Unlike the defaults around it, this one is forced on at every call.
    writeDword(registry, QStringLiteral("show_player_names"), 1);

    // An empty address leaves whatever address values are already stored untouched.
    if (!joinAddress.isEmpty())
        writeAddressValues(registry, joinAddress);

    registry.setValueKey(QStringLiteral("PlayerName"));
    registry.setValueType(regtype::Sz);
    registry.setValue(Variant(playerName));
}

void forgetGta2HostAddress(cRegistry& registry)
{
    registry.setClassKey(hkey::LocalMachine);
    registry.setSectionKey(gta2net::kKey);
    for (const char* name : {"TCPIPAddrStringd", "TCPIPAddrStrings"}) {
        registry.setValueKey(QLatin1String(name));
        // Only values that read non-empty are deleted, so a missing value never reaches
        // DeleteValue.
        if (registry.Value().length() != 0)
            registry.DeleteValue();
    }
}
