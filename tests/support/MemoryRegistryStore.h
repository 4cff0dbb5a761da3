#pragma once
#include "settings/RegistryStore.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <optional>
#include <utility>

// A registry store that lives in memory, for tests: keys and values as the real registry
// keeps them (paths and names compare without regard to case, a key's values keep their
// order, subkeys list alphabetically), plus ways to look inside and to make writes fail.
class MemoryRegistryStore : public RegistryStore {
public:
    bool keyExists(qint32 root, const QString& path) override;
    bool keyOpensForChange(qint32 root, const QString& path) override;
    long createKey(qint32 root, const QString& path) override;
    long deleteKey(qint32 root, const QString& path) override;
    long queryValue(qint32 root, const QString& path, const QString& name, RegData& out) override;
    long setValue(qint32 root, const QString& path, const QString& name, const RegData& data) override;
    long deleteValue(qint32 root, const QString& path, const QString& name) override;
    long valueNames(qint32 root, const QString& path, QStringList& out) override;
    long subkeyNames(qint32 root, const QString& path, QStringList& out) override;

    // Test setup: stores a value, creating its key and the parents.
    void put(qint32 root, const QString& path, const QString& name, const RegData& data);
    // A REG_SZ value: the text in the ANSI code page with its terminating NUL.
    void putText(qint32 root, const QString& path, const QString& name, const QString& text);
    void putDword(qint32 root, const QString& path, const QString& name, quint32 value);

    // What is stored, or nothing for a missing key or value.
    std::optional<RegData> get(qint32 root, const QString& path, const QString& name) const;
    // A REG_SZ or REG_EXPAND_SZ value as text (without the NUL); nothing when missing or of
    // another type.
    std::optional<QString> text(qint32 root, const QString& path, const QString& name) const;

    // Every successful setValue so far, as the value names in the order written.
    const QStringList& writeLog() const { return writeLog_; }

    // Makes setValue of the named value (any key, any case) fail with WriteFault, as a full
    // disk would.
    void failWritesOf(const QString& name) { failingNames_.insert(name.toLower()); }
    // Makes every change (create, set, delete) fail with AccessDenied, as a key the user may
    // read but not change; reads keep working.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

private:
    struct Key {
        QString path; // as first created
        QList<std::pair<QString, RegData>> values;
    };
    using KeyId = std::pair<qint32, QString>; // root and lower-case normalised path

    static QString normalised(const QString& path);
    static KeyId idOf(qint32 root, const QString& path);
    Key* find(qint32 root, const QString& path);
    const Key* find(qint32 root, const QString& path) const;
    Key& create(qint32 root, const QString& path);
    static qsizetype indexOfValue(const Key& key, const QString& name);

    QMap<KeyId, Key> keys_;
    QStringList writeLog_;
    QSet<QString> failingNames_;
    bool readOnly_ = false;
};
