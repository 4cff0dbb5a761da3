/*
 * Keeps registry keys in a map from root and lower-cased, normalised path, so lookups ignore case
 * while each key remembers the spelling it was first created with. create() makes a key with all
 * its parents, find() locates one, and the overrides return regstatus codes, honouring the
 * read-only switch and the names set to fail. put, putText and putDword are setup helpers that
 * bypass those switches and the write log; get and text read back what was stored.
 */
#include "MemoryRegistryStore.h"

#include "common/AnsiCodePage.h"

#include <QtEndian>

QString MemoryRegistryStore::normalised(const QString& path)
{
    // Empty parts are dropped, so "\Software\\App\" and "Software\App" give the same path
    // "Software\App".
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

MemoryRegistryStore::KeyId MemoryRegistryStore::idOf(qint32 root, const QString& path)
{
    return {root, normalised(path).toLower()};
}

MemoryRegistryStore::Key* MemoryRegistryStore::find(qint32 root, const QString& path)
{
    // The map is keyed on the lower-cased path, so "SOFTWARE\App" finds the key created as
    // "Software\App".
    const auto it = keys_.find(idOf(root, path));
    if (it != keys_.end())
        return &it.value();
    // A root itself always exists, as the predefined keys do.
    if (normalised(path).isEmpty())
        return &create(root, path);
    return nullptr;
}

const MemoryRegistryStore::Key* MemoryRegistryStore::find(qint32 root, const QString& path) const
{
    const auto it = keys_.constFind(idOf(root, path));
    return it != keys_.constEnd() ? &it.value() : nullptr;
}

MemoryRegistryStore::Key& MemoryRegistryStore::create(qint32 root, const QString& path)
{
    const QStringList parts = normalised(path).split(u'\\', Qt::SkipEmptyParts);
    QString prefix;
    Key* key = nullptr;
    // The loop runs parts.size()+1 times so the root and every prefix get an entry: "A\B" gives
    // ids "", "a" and "a\b"; keys that already exist keep their first spelling.
    for (qsizetype i = 0; i <= parts.size(); ++i) {
        const KeyId id{root, prefix.toLower()};
        auto it = keys_.find(id);
        if (it == keys_.end())
            it = keys_.insert(id, Key{prefix, {}});
        key = &it.value();
        if (i < parts.size())
            prefix = prefix.isEmpty() ? parts[i] : prefix + u'\\' + parts[i];
    }
    return *key;
}

qsizetype MemoryRegistryStore::indexOfValue(const Key& key, const QString& name)
{
    // A linear, case-insensitive search keeps the values in their insertion order, which
    // valueNames reports.
    for (qsizetype i = 0; i < key.values.size(); ++i)
        if (key.values[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool MemoryRegistryStore::keyExists(qint32 root, const QString& path)
{
    // An empty path is the root, which counts as existing even before any entry for it is in the
    // map.
    return normalised(path).isEmpty() || find(root, path) != nullptr;
}

bool MemoryRegistryStore::keyOpensForChange(qint32 root, const QString& path)
{
    return !readOnly_ && keyExists(root, path);
}

long MemoryRegistryStore::createKey(qint32 root, const QString& path)
{
    if (readOnly_)
        return regstatus::AccessDenied;
    create(root, path);
    return regstatus::Ok;
}

long MemoryRegistryStore::deleteKey(qint32 root, const QString& path)
{
    // A root can never be deleted, nor can a key with subkeys below.
    if (readOnly_ || normalised(path).isEmpty())
        return regstatus::AccessDenied;
    if (!find(root, path))
        return regstatus::FileNotFound;
    QStringList children;
    subkeyNames(root, path, children);
    if (!children.isEmpty())
        return regstatus::AccessDenied;
    keys_.remove(idOf(root, path));
    return regstatus::Ok;
}

long MemoryRegistryStore::queryValue(qint32 root, const QString& path, const QString& name, RegData& out)
{
    // as_const selects the const find, so reading a value of a root never creates an entry for it.
    const Key* key = std::as_const(*this).find(root, path);
    if (!key)
        return regstatus::FileNotFound;
    const qsizetype i = indexOfValue(*key, name);
    if (i < 0)
        return regstatus::FileNotFound;
    out = key->values[i].second;
    return regstatus::Ok;
}

long MemoryRegistryStore::setValue(qint32 root, const QString& path, const QString& name, const RegData& data)
{
    if (readOnly_)
        return regstatus::AccessDenied;
    // The failing names are checked before the key lookup, so such a write fails with WriteFault
    // even for a missing key.
    if (failingNames_.contains(name.toLower()))
        return regstatus::WriteFault;
    Key* key = find(root, path);
    if (!key)
        return regstatus::FileNotFound;
    const qsizetype i = indexOfValue(*key, name);
    if (i < 0)
        key->values.append({name, data});
    else
        key->values[i].second = data;
    // Only writes that got this far are logged; refused and failed ones are not.
    writeLog_.append(name);
    return regstatus::Ok;
}

long MemoryRegistryStore::deleteValue(qint32 root, const QString& path, const QString& name)
{
    if (readOnly_)
        return regstatus::AccessDenied;
    Key* key = find(root, path);
    if (!key)
        return regstatus::FileNotFound;
    const qsizetype i = indexOfValue(*key, name);
    if (i < 0)
        return regstatus::FileNotFound;
    key->values.removeAt(i);
    return regstatus::Ok;
}

long MemoryRegistryStore::valueNames(qint32 root, const QString& path, QStringList& out)
{
    out.clear();
    const Key* key = find(root, path);
    if (!key)
        return regstatus::FileNotFound;
    for (const auto& value : key->values)
        out.append(value.first);
    return regstatus::Ok;
}

long MemoryRegistryStore::subkeyNames(qint32 root, const QString& path, QStringList& out)
{
    out.clear();
    const Key* key = find(root, path);
    if (!key)
        return regstatus::FileNotFound;
    const QString lower = normalised(path).toLower();
    const QString prefix = lower.isEmpty() ? QString() : lower + u'\\';
    // QMap keeps its keys ordered by root and lower-case path, so the names come out in that
    // order.
    for (auto it = keys_.constBegin(); it != keys_.constEnd(); ++it) {
        const QString& candidate = it.key().second;
        if (it.key().first != root || candidate.isEmpty() || !candidate.startsWith(prefix) || candidate == lower)
            continue;
        // The name is cut from the stored spelling, not the lower-case id; anything still
        // containing a backslash is a grandchild and is skipped: under "A", "a\b" gives "b" but
        // "a\b\c" gives nothing.
        const QString rest = it.value().path.mid(prefix.size());
        if (!rest.contains(u'\\'))
            out.append(rest);
    }
    return regstatus::Ok;
}

void MemoryRegistryStore::put(qint32 root, const QString& path, const QString& name, const RegData& data)
{
    // Unlike setValue, this ignores the read-only switch and failing names and adds nothing to the
    // write log, so setup never shows up as a write.
    Key& key = create(root, path);
    const qsizetype i = indexOfValue(key, name);
    if (i < 0)
        key.values.append({name, data});
    else
        key.values[i].second = data;
}

void MemoryRegistryStore::putText(qint32 root, const QString& path, const QString& name, const QString& text)
{
    // The NUL is stored as part of the data, as the registry keeps REG_SZ.
    put(root, path, name, RegData{regtype::Sz, toAnsi(text) + '\0'});
}

void MemoryRegistryStore::putDword(qint32 root, const QString& path, const QString& name, quint32 value)
{
    QByteArray bytes(4, '\0');
    // Four little-endian bytes: 1 is stored as 01 00 00 00.
    qToLittleEndian(value, bytes.data());
    put(root, path, name, RegData{regtype::Dword, bytes});
}

std::optional<RegData> MemoryRegistryStore::get(qint32 root, const QString& path, const QString& name) const
{
    const Key* key = find(root, path);
    if (!key)
        return std::nullopt;
    const qsizetype i = indexOfValue(*key, name);
    if (i < 0)
        return std::nullopt;
    return key->values[i].second;
}

std::optional<QString> MemoryRegistryStore::text(qint32 root, const QString& path, const QString& name) const
{
    const std::optional<RegData> data = get(root, path, name);
    if (!data || (data->type != regtype::Sz && data->type != regtype::ExpandSz))
        return std::nullopt;
    QByteArray bytes = data->bytes;
    // One NUL at the end is dropped; a value stored without one is converted as it stands.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return fromAnsi(bytes);
}
