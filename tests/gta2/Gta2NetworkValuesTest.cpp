/*
 * Tests writeGta2NetworkValues, which writes GTA2's network values through a cRegistry onto an
 * in-memory store under HKLM. A non-empty address means joining: the host text and its size, the
 * DirectPlay address and its size, and the TCP/IP protocol are written. An empty address means
 * hosting, and those six values are left as they were. General values get defaults where unset,
 * the player name goes in as ANSI text, writes follow a fixed order, and a failed write throws
 * AppError and stops.
 */
#include "gta2/DirectPlayAddress.h"
#include "gta2/Gta2NetworkValues.h"
#include "support/MemoryRegistryStore.h"

#include <gtest/gtest.h>

namespace {
// Blanks are removed first, so expected bytes can be grouped as bytes or as 16-bit units.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(QByteArray(digits).replace(' ', ""));
}

// Little-endian, low byte first: 18 gives 12 00 00 00.
QByteArray dwordBytes(quint32 n)
{
    QByteArray b;
    for (int shift = 0; shift < 32; shift += 8)
        b.append(char((n >> shift) & 0xFF));
    return b;
}

// The key spelled as GTA2's installer spells it: the store must treat it as the same key.
const QString kNetwork = QStringLiteral("SOFTWARE\\DMA Design Ltd\\GTA2\\Network");

class Gta2NetworkValues : public ::testing::Test {
protected:
    // The cursor is left on another class and section, so a writer relying on the cursor's
    // position writes to the wrong key and fails the tests.
    void SetUp() override
    {
        // The cursor may point anywhere before the call.
        registry.setClassKey(hkey::CurrentUser);
        registry.setSectionKey(QStringLiteral("SOFTWARE\\Skelmar"));
    }

    // Reads straight from the store at kNetwork, bypassing cRegistry, so only what actually landed
    // there is seen.
    std::optional<RegData> value(const QString& name) const { return store.get(hkey::LocalMachine, kNetwork, name); }

    void expectDword(const QString& name, quint32 n) const
    {
        const auto v = value(name);
        ASSERT_TRUE(v.has_value()) << qPrintable(name);
        EXPECT_EQ(v->type, regtype::Dword) << qPrintable(name);
        EXPECT_EQ(v->bytes, dwordBytes(n)) << qPrintable(name);
    }

    void expectBinary(const QString& name, const QByteArray& bytes) const
    {
        const auto v = value(name);
        ASSERT_TRUE(v.has_value()) << qPrintable(name);
        EXPECT_EQ(v->type, regtype::Binary) << qPrintable(name);
        // Comparing hex text makes a mismatch print readable bytes.
        EXPECT_EQ(v->bytes.toHex(' '), bytes.toHex(' ')) << qPrintable(name);
    }

    MemoryRegistryStore store;
    // store is declared first, so it is constructed before registry is built on it.
    cRegistry registry{store};
};

const QStringList kAddressValues = {"TCPIPAddrStringd", "TCPIPAddrStrings", "UseConnectiond",
                                    "UseConnections",   "UseProtocold",     "UseProtocols"};
} // namespace

TEST_F(Gta2NetworkValues, JoiningWritesTheAddressForDirectPlay)
{
    writeGta2NetworkValues(registry, "10.0.0.1", "Zoe");

    expectBinary("TCPIPAddrStringd", hex("3100 3000 2E00 3000 2E00 3000 2E00 3100 0000"));
    expectDword("TCPIPAddrStrings", 18);
    expectBinary("UseConnectiond", directPlayAddress("10.0.0.1"));
    // 98 is 80 fixed bytes of the DirectPlay address plus the 18-byte host text.
    EXPECT_EQ(value("UseConnectiond")->bytes.size(), 98);
    // The total size sits at 20, after DPAID_TotalSize's 16-byte GUID and its 4-byte length.
    EXPECT_EQ(value("UseConnectiond")->bytes.mid(20, 4), dwordBytes(98));
    // The host text's length sits at 76: 24 bytes for the total-size entry, 36 for the
    // service-provider entry, then the 16-byte INetW GUID.
    EXPECT_EQ(value("UseConnectiond")->bytes.mid(76, 4), dwordBytes(18));
    expectDword("UseConnections", 98);
    expectBinary("UseProtocold", hex("E0 5E E9 36 77 85 CF 11 96 0C 00 80 C7 53 4E 82"));
    expectDword("UseProtocols", 16);
}

TEST_F(Gta2NetworkValues, NextJoinReplacesTheAddressButNotTheProtocol)
{
    writeGta2NetworkValues(registry, "10.0.0.1", "Zoe");
    // GTA2 itself may keep another protocol; that choice is left alone.
    store.put(hkey::LocalMachine, kNetwork, "UseProtocold", RegData{regtype::Binary, hex("01020304")});
    store.putDword(hkey::LocalMachine, kNetwork, "UseProtocols", 4);

    writeGta2NetworkValues(registry, "192.168.0.10", "Zoe");

    expectBinary("TCPIPAddrStringd", utf16WithNul("192.168.0.10"));
    expectDword("TCPIPAddrStrings", 26);
    expectBinary("UseConnectiond", directPlayAddress("192.168.0.10"));
    EXPECT_EQ(value("UseConnectiond")->bytes.size(), 106);
    expectDword("UseConnections", 106);
    expectBinary("UseProtocold", hex("01020304"));
    expectDword("UseProtocols", 4);
}

// f_limit keeps its 5, while the preset show_player_names of 0 comes out 1. An empty text
// protocol_selected is replaced by a DWORD 0, and the absent game_time_limit gets 0.
TEST_F(Gta2NetworkValues, GeneralValuesGetDefaultsOnlyWhereUnset)
{
    store.putDword(hkey::LocalMachine, kNetwork, "f_limit", 5);
    store.putDword(hkey::LocalMachine, kNetwork, "show_player_names", 0);
    store.putText(hkey::LocalMachine, kNetwork, "protocol_selected", QString()); // empty counts as unset

    writeGta2NetworkValues(registry, QString(), "Zoe");

    expectDword("f_limit", 5);
    expectDword("game_time_limit", 0);
    expectDword("protocol_selected", 0);
    expectDword("show_player_names", 1);
}

// Hosting first writes none of the address values. After a join, hosting keeps the joined bytes
// unchanged.
TEST_F(Gta2NetworkValues, HostingLeavesEveryAddressValueAsItWas)
{
    writeGta2NetworkValues(registry, QString(), "Zoe");
    for (const QString& name : kAddressValues)
        EXPECT_FALSE(value(name).has_value()) << qPrintable(name);

    writeGta2NetworkValues(registry, "10.0.0.1", "Zoe");
    const auto before = value("UseConnectiond");
    writeGta2NetworkValues(registry, QString(), "Zoe");
    expectBinary("UseConnectiond", before->bytes);
    expectBinary("TCPIPAddrStringd", utf16WithNul("10.0.0.1"));
}

TEST_F(Gta2NetworkValues, PlayerNameIsStoredAsAnsiText)
{
    writeGta2NetworkValues(registry, QString(), QStringLiteral("Zo\u00eb"));
    EXPECT_EQ(store.text(hkey::LocalMachine, kNetwork, "PlayerName"), QStringLiteral("Zo\u00eb"));
    // The 4 bytes are Z, o, the single ANSI byte EB for U+00EB, and the terminating NUL.
    EXPECT_EQ(value("PlayerName")->bytes, QByteArray("Zo\xeb", 4)); // with its NUL
}

TEST_F(Gta2NetworkValues, WritesInTheOrderGta2ExpectsThem)
{
    writeGta2NetworkValues(registry, "10.0.0.1", "Zoe");
    // writeLog lists value names in write order: general values first, each size right after its
    // data, then the protocol, and the name last.
    EXPECT_EQ(store.writeLog(), QStringList({"game_time_limit", "f_limit", "protocol_selected", "show_player_names",
                                             "TCPIPAddrStringd", "TCPIPAddrStrings", "UseConnectiond",
                                             "UseConnections", "UseProtocold", "UseProtocols", "PlayerName"}));
}

TEST_F(Gta2NetworkValues, FailedWriteStopsAndKeepsWhatWasWritten)
{
    // The store rejects writes of this one value, letting the test see where writing stops.
    store.failWritesOf("UseConnectiond");
    try {
        writeGta2NetworkValues(registry, "10.0.0.1", "Zoe");
        FAIL() << "the failed write was not reported";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), cRegistry::ErrSetValue);
        EXPECT_TRUE(e.description().contains("UseConnectiond")) << qPrintable(e.description());
    }
    // Values written before the failure stay, and none after it are attempted.
    expectBinary("TCPIPAddrStringd", utf16WithNul("10.0.0.1"));
    EXPECT_FALSE(value("UseConnections").has_value());
    EXPECT_FALSE(value("PlayerName").has_value());
}
