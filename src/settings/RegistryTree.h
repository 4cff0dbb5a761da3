#pragma once
#include "RegistryStore.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// A registry held in memory: the predefined roots, each a tree of keys with named values.
// Key and value names keep the spelling they were first given but are found without regard
// to case, as Windows does. Names pass through the ANSI code page on the way in, so what is
// held is exactly what a reader of the saved file gets back.
class RegistryTree {
public:
    // Windows' own ceilings; they also keep a hostile file from building absurd trees.
    static constexpr int MaxKeyNameLength = 255;
    static constexpr int MaxValueNameLength = 16383;
    static constexpr int MaxDepth = 512;

    struct Value {
        QString name;
        RegData data;
    };

    class Key {
    public:
        const QString& name() const { return name_; }
        const std::vector<Value>& values() const { return values_; }
        const std::vector<Key>& subkeys() const { return subkeys_; }

        const Value* value(const QString& name) const;
        const Key* subkey(const QString& name) const;
        Key* subkey(const QString& name);
        // The subkey of that name, made when missing; `made` tells which.
        Key& subkeyOrNew(const QString& name, bool* made = nullptr);
        // False when the value already held exactly these bytes and type.
        bool setValue(const QString& name, const RegData& data);
        bool removeValue(const QString& name);
        bool removeSubkey(const QString& name);

    private:
        QString name_;
        std::vector<Value> values_;
        std::vector<Key> subkeys_;
        // Folded name -> position, so that large stores stay linear to load.
        QHash<QString, qsizetype> valueIndex_;
        QHash<QString, qsizetype> subkeyIndex_;
    };

    struct RootName {
        qint32 handle;
        const char* longName;
        const char* shortName;
    };
    // The roots a store file can hold, in the order they are written.
    static const std::array<RootName, 5>& rootNames();
    static std::optional<qint32> rootFromName(const QString& name);
    static QString rootName(qint32 handle);

    // The form a name takes in the ANSI code page, and the form it is compared in.
    static QString ansiForm(const QString& name);
    static QString fold(const QString& name);

    // Splits a backslash-separated key path into checked names; "" is the root itself and one
    // trailing backslash is allowed. On failure `why` says what is wrong with it.
    static bool splitPath(const QString& path, QStringList& names, QString* why = nullptr);
    static bool isValidValueName(const QString& name, QString* why = nullptr);

    // Null for an unknown root.
    const Key* root(qint32 handle) const;
    Key* root(qint32 handle);

    const Key* find(qint32 root, const QString& path) const;
    Key* find(qint32 root, const QString& path);
    // Makes the key and every missing parent. `made` is set when anything new was made.
    long create(qint32 root, const QString& path, Key** key = nullptr, bool* made = nullptr);
    // Without `withSubkeys` a key that has subkeys stays and AccessDenied is returned, as
    // Windows does; the root itself cannot be removed.
    long remove(qint32 root, const QString& path, bool withSubkeys);

private:
    std::array<Key, 5> roots_;
};
