/*
 * Walks two trees in step, key by key, and returns an empty string when nothing differs, so
 * callers test the result with isEmpty.
 */
#pragma once
// Compares two registry trees exactly: names as spelled, values in order with type and bytes,
// subkeys in order. Says where they first differ, for the failure message.
#include "settings/RegistryTree.h"

#include <QString>

namespace fuzz {

inline QString firstDifference(const RegistryTree::Key& a, const RegistryTree::Key& b, const QString& path)
{
    if (a.name() != b.name())
        return QStringLiteral("%1: key name %2 / %3").arg(path, a.name(), b.name());
    // The counts are compared before the loop so that every index below is in range for both keys.
    if (a.values().size() != b.values().size())
        return QStringLiteral("%1: %2 / %3 values").arg(path).arg(a.values().size()).arg(b.values().size());
    for (size_t i = 0; i < a.values().size(); ++i) {
        const RegistryTree::Value& x = a.values()[i];
        const RegistryTree::Value& y = b.values()[i];
        // A mismatch shows at most the first 40 bytes of each value, in hex.
        if (x.name != y.name || x.data.type != y.data.type || x.data.bytes != y.data.bytes)
            return QStringLiteral("%1: value %2 (type %3, %4) / %5 (type %6, %7)")
                .arg(path, x.name).arg(x.data.type).arg(QString::fromLatin1(x.data.bytes.left(40).toHex(' ')), y.name)
                .arg(y.data.type).arg(QString::fromLatin1(y.data.bytes.left(40).toHex(' ')));
    }
    if (a.subkeys().size() != b.subkeys().size())
        return QStringLiteral("%1: %2 / %3 subkeys").arg(path).arg(a.subkeys().size()).arg(b.subkeys().size());
    for (size_t i = 0; i < a.subkeys().size(); ++i) {
        // The path takes a's spelling of the subkey name; if the names differ, the recursive call
        // reports that first.
        const QString difference = firstDifference(a.subkeys()[i], b.subkeys()[i], path + QLatin1Char('\\') + a.subkeys()[i].name());
        if (!difference.isEmpty())
            return difference;
    }
    return QString();
}

inline QString firstDifference(const RegistryTree& a, const RegistryTree& b)
{
    // Roots are compared in rootNames order, each path starting at the root's long name, so the
    // first differing root wins.
    for (const RegistryTree::RootName& r : RegistryTree::rootNames()) {
        const QString difference = firstDifference(*a.root(r.handle), *b.root(r.handle), QLatin1String(r.longName));
        if (!difference.isEmpty())
            return difference;
    }
    return QString();
}

} // namespace fuzz
