// GTA2's network key as handed to Wine: what the store holds, plus the removal of a stored
// address that the store no longer has.
#include "Gta2LaunchFixture.h"
#include "settings/RegeditFormat.h"
#include "settings/RegistryTree.h"
#include "gta2/Gta2NetworkExport.h"
#include "support/MemoryRegistryStore.h"

#include <gtest/gtest.h>

using namespace launch_test;

namespace {
// Holds the exported regedit bytes, the tree parsed back from them, and a pointer into that tree
// at HKLM and GTA2's network key; the pointer is null when the parsed file lacks that key.
struct Exported {
    QByteArray file;
    RegistryTree tree;
    const RegistryTree::Key* key = nullptr;
};

// Exports the store's network key, then parses the output with the regedit reader, so tests check
// what an import would yield rather than the raw text. A failed export or parse is recorded
// without stopping the test, so each caller's ASSERT on key is what halts it.
Exported exportOf(RegistryStore& store)
{
    Exported out;
    QString why;
    EXPECT_TRUE(exportGta2NetworkKey(store, out.file, why)) << why.toStdString();
    regedit::ParseError error;
    EXPECT_TRUE(regedit::parse(out.file, out.tree, error)) << error.why.toStdString();
    out.key = out.tree.find(hkey::LocalMachine, gta2net::kKey);
    return out;
}

// In regedit text, a value assigned "-" is deleted on import. Both address values must appear in
// this order, with CRLF line ends.
const QByteArray kAddressRemoved = "\"TCPIPAddrStringd\"=-\r\n\"TCPIPAddrStrings\"=-\r\n";
} // namespace

TEST(Gta2NetworkExport, AJoinCarriesEveryValueAsStored)
{
    MemoryRegistryStore store;
    writeForJoining(store, QStringLiteral("10.0.0.1"), QStringLiteral("bob"));
    const Exported e = exportOf(store);
    ASSERT_TRUE(e.file.startsWith("REGEDIT4\r\n"));
    ASSERT_NE(e.key, nullptr);
    QStringList names;
    ASSERT_EQ(store.valueNames(hkey::LocalMachine, gta2net::kKey, names), regstatus::Ok);
    // Equal counts plus the lookup of every stored name below mean the export holds no value that
    // the store lacks.
    ASSERT_EQ(int(e.key->values().size()), names.size());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto stored = store.get(hkey::LocalMachine, gta2net::kKey, name);
        const RegistryTree::Value* value = e.key->value(name);
        ASSERT_TRUE(stored && value);
        EXPECT_EQ(value->data.type, stored->type);
        EXPECT_EQ(value->data.bytes, stored->bytes);
    }
    EXPECT_FALSE(e.file.contains("=-")) << "nothing is removed when joining";
}

// The join's address is followed by hosting, yet the export must still delete both address values
// while the other stored values remain.
TEST(Gta2NetworkExport, HostingAfterAJoinRemovesTheStoredAddressOnly)
{
    MemoryRegistryStore store;
    writeForJoining(store, QStringLiteral("10.0.0.1"), QStringLiteral("bob"));
    writeForHosting(store, QStringLiteral("bob"));
    const Exported e = exportOf(store);
    EXPECT_TRUE(e.file.contains(kAddressRemoved)) << e.file.constData();
    ASSERT_NE(e.key, nullptr);
    EXPECT_EQ(e.key->value(QStringLiteral("TCPIPAddrStringd")), nullptr);
    EXPECT_EQ(e.key->value(QStringLiteral("TCPIPAddrStrings")), nullptr);
    // What GTA2 keeps besides stays as the store has it.
    for (const char* kept : {"UseConnectiond", "UseConnections", "UseProtocold", "PlayerName", "f_limit"})
        EXPECT_NE(e.key->value(QLatin1String(kept)), nullptr) << kept;
}

// With an empty store, the export still yields the key, with the two deletions and no values.
TEST(Gta2NetworkExport, AStoreWithoutTheKeyStillClearsTheAddress)
{
    MemoryRegistryStore store;
    const Exported e = exportOf(store);
    EXPECT_TRUE(e.file.contains(kAddressRemoved)) << e.file.constData();
    ASSERT_NE(e.key, nullptr);
    EXPECT_TRUE(e.key->values().empty());
}
