/*
 * Builds a REGEDIT4 text of GTA2's network key from the program's registry store, for another
 * registry to import. Each value of the key is copied into a RegistryTree under HKEY_LOCAL_MACHINE
 * and written out. A second section for the same key is then appended, deleting those
 * stored-address values the store no longer has.
 */
#include "Gta2NetworkExport.h"

#include "Gta2NetworkValues.h"
#include "common/AnsiCodePage.h"
#include "settings/RegeditFormat.h"
#include "settings/RegistryTree.h"

namespace {
// Deleted from the store when a game is hosted; nothing else of GTA2's is ever removed.
const QStringList kRemovedBeforeHosting = {QStringLiteral("TCPIPAddrStringd"), QStringLiteral("TCPIPAddrStrings")};

QString failure(const QString& what, long status)
{
    return QStringLiteral("%1 (registry status %2)").arg(what).arg(status);
}
} // namespace

bool exportGta2NetworkKey(RegistryStore& store, QByteArray& file, QString& why)
{
    const qint32 root = hkey::LocalMachine;
    QStringList names;
    const long listed = store.valueNames(root, gta2net::kKey, names);
    // A missing key is not a failure: names then stays empty and the exported key carries no
    // values.
    if (listed != regstatus::Ok && listed != regstatus::FileNotFound) {
        why = failure(QStringLiteral("the names of GTA2's network values could not be read"), listed);
        return false;
    }

    RegistryTree tree;
    RegistryTree::Key* key = nullptr;
    if (const long made = tree.create(root, gta2net::kKey, &key); made != regstatus::Ok || !key) {
        why = failure(QStringLiteral("GTA2's network key could not be prepared"), made);
        return false;
    }
    for (const QString& name : names) {
        RegData data;
        const long read = store.queryValue(root, gta2net::kKey, name, data);
        if (read != regstatus::Ok) {
            why = failure(QStringLiteral("GTA2's value \"%1\" could not be read").arg(name), read);
            return false;
        }
        key->setValue(name, data);
    }
    file = regedit::write(tree);

    QByteArray deletions;
    for (const QString& name : kRemovedBeforeHosting) {
        // A value the store still has was already written above and stays; only absent ones become
        // "name"=- lines, the REGEDIT4 form that deletes a value.
        if (!key->value(name))
            deletions += '"' + toAnsi(name) + "\"=-\r\n";
    }
    if (!deletions.isEmpty())
        file += "[HKEY_LOCAL_MACHINE\\" + toAnsi(gta2net::kKey) + "]\r\n" + deletions + "\r\n";
    return true;
}
