#pragma once
#include "settings/RegistryStore.h"

// The Windows registry itself, through the ANSI registry functions. Every call opens the key
// it needs and closes it before returning; names and text cross as ANSI code page bytes.
class Win32RegistryStore : public RegistryStore {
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
};
