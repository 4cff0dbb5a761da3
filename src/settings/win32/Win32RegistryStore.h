#pragma once
#include "settings/RegistryStore.h"

// The Windows registry itself (RegistryWin32Core), with names and text crossing as ANSI code
// page bytes. GTA2's keys are in the 32-bit view, everything else in the program's own.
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
