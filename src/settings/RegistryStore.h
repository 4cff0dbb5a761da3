#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// Predefined roots, as signed 32-bit numbers.
namespace hkey {
constexpr qint32 ClassesRoot = qint32(0x80000000u);
constexpr qint32 CurrentUser = qint32(0x80000001u);
constexpr qint32 LocalMachine = qint32(0x80000002u);
} // namespace hkey

// Registry value type codes.
namespace regtype {
constexpr qint32 None = 0;
constexpr qint32 Sz = 1;
constexpr qint32 ExpandSz = 2;
constexpr qint32 Binary = 3;
constexpr qint32 Dword = 4;
constexpr qint32 DwordBigEndian = 5;
constexpr qint32 Link = 6;
constexpr qint32 MultiSz = 7;
} // namespace regtype

// Result codes of store operations, the platform's own numbers.
namespace regstatus {
constexpr long Ok = 0;
constexpr long FileNotFound = 2;    // no such key or value
constexpr long AccessDenied = 5;
constexpr long InvalidHandle = 6;   // the root is not one the store knows
constexpr long InvalidData = 13;
constexpr long WriteFault = 29;     // the store could not be saved (disk full, no permission)
constexpr long InvalidParameter = 87;
constexpr long MoreData = 234;
} // namespace regstatus

struct RegData {
    qint32 type = regtype::None;
    QByteArray bytes; // as stored; text values are ANSI bytes with their terminating NUL
};

// What cRegistry needs from a registry: keys addressed by a root and a backslash-separated
// path, values by name. Paths and names compare without regard to case. Each call stands
// alone (no handles are held between calls). On Windows this is the real registry; elsewhere
// a file in the user's Skelmar home.
class RegistryStore {
public:
    virtual ~RegistryStore() = default;

    // The key exists (can be opened).
    virtual bool keyExists(qint32 root, const QString& path) = 0;
    // The key can be opened for changing its values and subkeys. A user without
    // administrator rights can read most of HKEY_LOCAL_MACHINE but not change it.
    virtual bool keyOpensForChange(qint32 root, const QString& path) { return keyExists(root, path); }
    // Creates the key and every missing parent; Ok when it exists afterwards.
    virtual long createKey(qint32 root, const QString& path) = 0;
    // Deletes a key that has no subkeys, with its values.
    virtual long deleteKey(qint32 root, const QString& path) = 0;
    // FileNotFound for a missing key or value.
    virtual long queryValue(qint32 root, const QString& path, const QString& name, RegData& out) = 0;
    // Writes a value into an existing key.
    virtual long setValue(qint32 root, const QString& path, const QString& name, const RegData& data) = 0;
    virtual long deleteValue(qint32 root, const QString& path, const QString& name) = 0;
    // Names in the store's order; FileNotFound when the key is missing.
    virtual long valueNames(qint32 root, const QString& path, QStringList& out) = 0;
    virtual long subkeyNames(qint32 root, const QString& path, QStringList& out) = 0;

    // Problems met with the store outside any call's result (a damaged file set aside at
    // load), each a sentence for the chat view. Returned once, then forgotten.
    virtual QStringList takeNotices() { return {}; }

    // Why the last change that returned WriteFault could not be kept, in the system's own
    // words and naming the file ("No space left on device while writing /home/a/registry.reg");
    // empty when the store cannot tell. Valid until the next change.
    virtual QString failureReason() const { return {}; }
};

// The system's store for the user whose Skelmar home is `home`: the registry on Windows,
// otherwise the file home/registry.reg. Made once in main() and handed to whoever needs it.
std::unique_ptr<RegistryStore> createSystemRegistryStore(const QString& home);
