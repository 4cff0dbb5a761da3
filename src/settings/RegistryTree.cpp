/*
 * Holds each key's values and subkeys in vectors, in the order they were added, each with a hash
 * from folded name to position. Every lookup and insertion passes names through fold, so names
 * that match after the code page round trip and case folding are one entry, and the stored name
 * keeps its first spelling. Tree-level methods split a path with splitPath and walk subkeys from a
 * root. Removals erase from the vector and rebuild the index.
 */
#include "RegistryTree.h"

#include "common/AnsiCodePage.h"

#include <utility>

namespace {
// A name holding one of these could not stay on one line of the written file.
bool hasLineBreakOrNul(const QString& s)
{
    for (QChar c : s) {
        if (c == u'\0' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}
} // namespace

const RegistryTree::Value* RegistryTree::Key::value(const QString& name) const
{
    const auto it = valueIndex_.constFind(fold(name));
    // The index gives the position in values_; it stays right because every removal rebuilds it.
    return it == valueIndex_.cend() ? nullptr : &values_[size_t(*it)];
}

const RegistryTree::Key* RegistryTree::Key::subkey(const QString& name) const
{
    const auto it = subkeyIndex_.constFind(fold(name));
    return it == subkeyIndex_.cend() ? nullptr : &subkeys_[size_t(*it)];
}

RegistryTree::Key* RegistryTree::Key::subkey(const QString& name)
{
    const auto it = subkeyIndex_.constFind(fold(name));
    return it == subkeyIndex_.cend() ? nullptr : &subkeys_[size_t(*it)];
}

RegistryTree::Key& RegistryTree::Key::subkeyOrNew(const QString& name, bool* made)
{
    const QString folded = fold(name);
    const auto it = subkeyIndex_.constFind(folded);
    if (it != subkeyIndex_.cend()) {
        if (made)
            *made = false;
        return subkeys_[size_t(*it)];
    }
    // Appending can move every subkey in the vector, so pointers or references to this key's
    // subkeys have to be taken again afterwards.
    subkeys_.emplace_back();
    // The stored name is the code page form of the first spelling; later spellings that fold the
    // same reuse this key.
    subkeys_.back().name_ = ansiForm(name);
    subkeyIndex_.insert(folded, qsizetype(subkeys_.size()) - 1);
    if (made)
        *made = true;
    return subkeys_.back();
}

bool RegistryTree::Key::setValue(const QString& name, const RegData& data)
{
    const QString folded = fold(name);
    const auto it = valueIndex_.constFind(folded);
    if (it != valueIndex_.cend()) {
        RegData& held = values_[size_t(*it)].data;
        // An identical write reports false, so callers can tell whether anything changed.
        if (held.type == data.type && held.bytes == data.bytes)
            return false;
        held = data;
        return true;
    }
    values_.push_back(Value{ansiForm(name), data});
    valueIndex_.insert(folded, qsizetype(values_.size()) - 1);
    return true;
}

bool RegistryTree::Key::removeValue(const QString& name)
{
    const auto it = valueIndex_.constFind(fold(name));
    if (it == valueIndex_.cend())
        return false;
    // Later positions shift; rebuilding is simpler than patching and removals are rare.
    values_.erase(values_.begin() + *it);
    valueIndex_.clear();
    // Positions after the erased one shift down by one, so the whole index is rebuilt from the
    // names.
    for (size_t i = 0; i < values_.size(); ++i)
        valueIndex_.insert(fold(values_[i].name), qsizetype(i));
    return true;
}

bool RegistryTree::Key::removeSubkey(const QString& name)
{
    const auto it = subkeyIndex_.constFind(fold(name));
    if (it == subkeyIndex_.cend())
        return false;
    // Erasing a subkey drops its whole subtree.
    subkeys_.erase(subkeys_.begin() + *it);
    subkeyIndex_.clear();
    for (size_t i = 0; i < subkeys_.size(); ++i)
        subkeyIndex_.insert(fold(subkeys_[i].name_), qsizetype(i));
    return true;
}

const std::array<RegistryTree::RootName, 5>& RegistryTree::rootNames()
{
    // roots_ is indexed in this order, and write emits roots in this order.
    static const std::array<RootName, 5> names = {{
        {hkey::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
        {hkey::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
        {hkey::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
        {qint32(0x80000003u), "HKEY_USERS", "HKU"},
        {qint32(0x80000005u), "HKEY_CURRENT_CONFIG", "HKCC"},
    }};
    return names;
}

std::optional<qint32> RegistryTree::rootFromName(const QString& name)
{
    for (const RootName& r : rootNames()) {
        // Either spelling matches without regard to case, e.g. "hkcu" or "HKEY_CURRENT_USER".
        if (name.compare(QLatin1String(r.longName), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(r.shortName), Qt::CaseInsensitive) == 0)
            return r.handle;
    }
    return std::nullopt;
}

QString RegistryTree::rootName(qint32 handle)
{
    for (const RootName& r : rootNames()) {
        if (r.handle == handle)
            return QLatin1String(r.longName);
    }
    return QString();
}

QString RegistryTree::ansiForm(const QString& name)
{
    // A character the code page cannot hold becomes what reading the saved file would give back.
    return fromAnsi(toAnsi(name));
}

QString RegistryTree::fold(const QString& name)
{
    return ansiForm(name).toCaseFolded();
}

bool RegistryTree::splitPath(const QString& path, QStringList& names, QString* why)
{
    names.clear();
    if (path.isEmpty())
        return true;
    QStringList parts = path.split(u'\\');
    // Only one trailing backslash is dropped: "A\B\" gives A and B, while "A\\" or "\" still
    // leaves an empty name and fails.
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    // Depth is tested before the names, so a path deeper than MaxDepth is refused without checking
    // each name.
    if (parts.size() > MaxDepth) {
        if (why)
            *why = QStringLiteral("the key path is more than %1 keys deep").arg(MaxDepth);
        return false;
    }
    for (const QString& part : parts) {
        QString problem;
        if (part.isEmpty())
            problem = QStringLiteral("the key path has an empty key name");
        else if (part.size() > MaxKeyNameLength)
            problem = QStringLiteral("a key name is longer than %1 characters").arg(MaxKeyNameLength);
        else if (hasLineBreakOrNul(part))
            problem = QStringLiteral("a key name holds a line break or a NUL character");
        if (!problem.isEmpty()) {
            if (why)
                *why = problem;
            // names is left empty on failure, so a caller never sees a partial split.
            names.clear();
            return false;
        }
    }
    names = parts;
    return true;
}

bool RegistryTree::isValidValueName(const QString& name, QString* why)
{
    // An empty name is allowed; it names the default value.
    if (name.size() > MaxValueNameLength) {
        if (why)
            *why = QStringLiteral("a value name is longer than %1 characters").arg(MaxValueNameLength);
        return false;
    }
    if (hasLineBreakOrNul(name)) {
        if (why)
            *why = QStringLiteral("a value name holds a line break or a NUL character");
        return false;
    }
    return true;
}

const RegistryTree::Key* RegistryTree::root(qint32 handle) const
{
    const auto& names = rootNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].handle == handle)
            return &roots_[i];
    }
    return nullptr;
}

RegistryTree::Key* RegistryTree::root(qint32 handle)
{
    // Reuses the const lookup; the cast holds because this object is not const.
    return const_cast<Key*>(std::as_const(*this).root(handle));
}

const RegistryTree::Key* RegistryTree::find(qint32 rootHandle, const QString& path) const
{
    const Key* key = root(rootHandle);
    QStringList names;
    // An unknown root, an invalid path and any missing key along the way all give null.
    if (!key || !splitPath(path, names))
        return nullptr;
    for (const QString& name : names) {
        key = key->subkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

RegistryTree::Key* RegistryTree::find(qint32 rootHandle, const QString& path)
{
    return const_cast<Key*>(std::as_const(*this).find(rootHandle, path));
}

long RegistryTree::create(qint32 rootHandle, const QString& path, Key** out, bool* made)
{
    if (made)
        *made = false;
    Key* key = root(rootHandle);
    if (!key)
        return regstatus::InvalidHandle;
    QStringList names;
    if (!splitPath(path, names))
        return regstatus::InvalidParameter;
    // Each missing name along the way is made, so "A\B\C" on an empty root makes three keys and
    // sets made.
    for (const QString& name : names) {
        bool madeHere = false;
        key = &key->subkeyOrNew(name, &madeHere);
        if (madeHere && made)
            *made = true;
    }
    // For an empty path, out receives the root itself.
    if (out)
        *out = key;
    return regstatus::Ok;
}

long RegistryTree::remove(qint32 rootHandle, const QString& path, bool withSubkeys)
{
    if (!root(rootHandle))
        return regstatus::InvalidHandle;
    QStringList names;
    // An invalid path cannot name an existing key, so it is reported as not found.
    if (!splitPath(path, names))
        return regstatus::FileNotFound;
    // The root itself has no parent to be removed from.
    if (names.isEmpty())
        return regstatus::AccessDenied;
    const QString leaf = names.takeLast();
    // The parent is found by rejoining the remaining names: "A\B\C" looks up "A\B", then the leaf
    // "C".
    Key* parent = find(rootHandle, names.join(u'\\'));
    Key* key = parent ? parent->subkey(leaf) : nullptr;
    if (!key)
        return regstatus::FileNotFound;
    if (!withSubkeys && !key->subkeys().empty())
        return regstatus::AccessDenied;
    // parent cannot be null here, because key was found through it.
    parent->removeSubkey(leaf);
    return regstatus::Ok;
}
