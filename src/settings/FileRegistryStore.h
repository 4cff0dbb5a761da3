#pragma once
#include "RegistryStore.h"
#include "RegistryTree.h"

#include <QString>
#include <QStringList>

#include <functional>

// The registry off Windows: one regedit file (REGEDIT4, so Wine can import it) that is read
// on first use, read again whenever another process has replaced it, and rewritten as a whole
// after every change. A change reaches the disk completely or not at all: the new file is
// written beside the old one, synced and renamed over it; when that fails the change is
// dropped from memory too and WriteFault is returned. A file that cannot be parsed is moved
// aside, never deleted, and reported through takeNotices(). New copies that a save cut short
// left beside the file are removed when the store is first used.
class FileRegistryStore : public RegistryStore {
public:
    explicit FileRegistryStore(QString path);

    const QString& path() const { return path_; }

    bool keyExists(qint32 root, const QString& path) override;
    long createKey(qint32 root, const QString& path) override;
    long deleteKey(qint32 root, const QString& path) override;
    long queryValue(qint32 root, const QString& path, const QString& name, RegData& out) override;
    long setValue(qint32 root, const QString& path, const QString& name, const RegData& data) override;
    long deleteValue(qint32 root, const QString& path, const QString& name) override;
    long valueNames(qint32 root, const QString& path, QStringList& out) override;
    long subkeyNames(qint32 root, const QString& path, QStringList& out) override;
    QStringList takeNotices() override;
    QString failureReason() const override;

private:
    // What tells one version of the file from another without reading it.
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);
    static Stamp stampOfOpen(int fd, const QString& path);

    // Loads the file when it was never read or has changed since.
    void refresh();
    void load();
    void setAside(const QString& reason);
    // Applies `change` to the tree and saves; the tree is restored when saving fails.
    // `change` returns a status and says whether it changed anything.
    long change(const std::function<long(RegistryTree&, bool&)>& change);
    bool save(const RegistryTree& tree);
    void notice(const QString& sentence);
    const RegistryTree::Key* existingKey(qint32 root, const QString& path, long& status);

    QString path_;
    RegistryTree tree_;
    Stamp stamp_;
    bool loaded_ = false;
    // The file on disk could be neither read nor moved aside: it is never replaced.
    bool keepOffDisk_ = false;
    QStringList notices_;
    QString failureReason_;
};
