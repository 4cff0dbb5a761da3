#include "FileRegistryStore.h"

#include "RegeditFormat.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// A store that keeps failing to save must not grow its notice list without end.
constexpr int MaxNotices = 20;

#ifdef Q_OS_UNIX
// rename() only becomes durable once the folder itself is synced.
void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif
} // namespace

FileRegistryStore::FileRegistryStore(QString path) : path_(std::move(path)) {}

#ifdef Q_OS_UNIX
namespace {
template <class Stamp>
Stamp stampFromStat(const struct stat& st)
{
    Stamp s;
    s.exists = true;
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    return s;
}
} // namespace
#endif

// Another process replaces the file by renaming a new one over it, so on Unix the inode alone
// tells versions apart even when size and time stamp happen to match.
FileRegistryStore::Stamp FileRegistryStore::stampOf(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Stamp();
    return stampFromStat<Stamp>(st);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return Stamp();
    Stamp s;
    s.exists = true;
    s.size = info.size();
    s.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return s;
#endif
}

FileRegistryStore::Stamp FileRegistryStore::stampOfOpen(int fd, const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0)
        return stampFromStat<Stamp>(st);
#else
    Q_UNUSED(fd);
#endif
    return stampOf(path);
}

void FileRegistryStore::refresh()
{
    if (loaded_ && stampOf(path_) == stamp_)
        return;
    load();
}

void FileRegistryStore::load()
{
    loaded_ = true;
    keepOffDisk_ = false;
    tree_ = RegistryTree();
    stamp_ = stampOf(path_);
    if (!stamp_.exists)
        return;

    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        keepOffDisk_ = true;
        notice(QStringLiteral("The settings file %1 could not be opened (%2); Skelmar starts with empty settings "
                              "and saves no changes until it can read that file. Check the file and its permissions.")
                   .arg(path_, file.errorString()));
        return;
    }
    // Stamped before reading: a replacement that lands meanwhile is seen at the next call.
    stamp_ = stampOfOpen(int(file.handle()), path_);
    if (file.size() > regedit::MaxFileSize) {
        file.close();
        setAside(QStringLiteral("it is larger than %1 MiB").arg(regedit::MaxFileSize / (1024 * 1024)));
        return;
    }
    const QByteArray data = file.read(regedit::MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        keepOffDisk_ = true;
        notice(QStringLiteral("The settings file %1 could not be read (%2); Skelmar starts with empty settings "
                              "and saves no changes until it can read that file.")
                   .arg(path_, file.errorString()));
        return;
    }
    file.close();

    RegistryTree tree;
    regedit::ParseError error;
    if (!regedit::parse(data, tree, error)) {
        setAside(error.line > 0 ? QStringLiteral("line %1: %2").arg(error.line).arg(error.why) : error.why);
        return;
    }
    tree_ = std::move(tree);
}

void FileRegistryStore::setAside(const QString& reason)
{
    const QString base = path_ + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) && n < 1000; ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    // QFile::rename never overwrites an existing file.
    if (QFile::rename(path_, aside)) {
        stamp_ = stampOf(path_);
        notice(QStringLiteral("The settings file %1 could not be read (%2); it was kept as %3 and Skelmar starts "
                              "with empty settings.")
                   .arg(path_, reason, aside));
        return;
    }
    keepOffDisk_ = true;
    notice(QStringLiteral("The settings file %1 could not be read (%2) and could not be moved aside; Skelmar "
                          "starts with empty settings and saves no changes over that file. Move or repair the "
                          "file, then restart Skelmar.")
               .arg(path_, reason));
}

long FileRegistryStore::change(const std::function<long(RegistryTree&, bool&)>& apply)
{
    refresh();
    RegistryTree before = tree_;
    bool changed = false;
    const long status = apply(tree_, changed);
    if (status != regstatus::Ok) {
        tree_ = std::move(before);
        return status;
    }
    if (!changed)
        return status;
    if (keepOffDisk_ || !save(tree_)) {
        tree_ = std::move(before);
        return regstatus::WriteFault;
    }
    return regstatus::Ok;
}

bool FileRegistryStore::save(const RegistryTree& tree)
{
    const QByteArray bytes = regedit::write(tree);
    if (bytes.size() > regedit::MaxFileSize) {
        notice(QStringLiteral("The settings file %1 could not be saved (it would grow past %2 MiB); the last "
                              "change was not kept. Remove values that are not needed.")
                   .arg(path_)
                   .arg(regedit::MaxFileSize / (1024 * 1024)));
        return false;
    }

    QSaveFile file(path_);
    QString failure;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        failure = file.errorString();
    }
#ifdef Q_OS_UNIX
    // QSaveFile syncs on commit but ignores a failed sync; a full disk can first show there.
    else if (::fsync(int(file.handle())) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
    }
#endif
    if (!failure.isEmpty()) {
        file.cancelWriting();
        notice(QStringLiteral("The settings file %1 could not be saved (%2); the last change was not kept. Free "
                              "some disk space or check the permissions of its folder.")
                   .arg(path_, failure));
        return false;
    }
    const Stamp written = stampOfOpen(int(file.handle()), path_);
    if (!file.commit()) {
        notice(QStringLiteral("The settings file %1 could not be saved (%2); the last change was not kept. Check "
                              "the permissions of its folder.")
                   .arg(path_, file.errorString()));
        return false;
    }
#ifdef Q_OS_UNIX
    syncFolderOf(path_);
    stamp_ = written;
#else
    Q_UNUSED(written);
    stamp_ = stampOf(path_);
#endif
    return true;
}

void FileRegistryStore::notice(const QString& sentence)
{
    if (notices_.size() < MaxNotices && (notices_.isEmpty() || notices_.last() != sentence))
        notices_.append(sentence);
}

QStringList FileRegistryStore::takeNotices()
{
    refresh();
    QStringList out;
    out.swap(notices_);
    return out;
}

const RegistryTree::Key* FileRegistryStore::existingKey(qint32 root, const QString& path, long& status)
{
    refresh();
    const RegistryTree::Key* key = tree_.find(root, path);
    status = key ? regstatus::Ok : tree_.root(root) ? regstatus::FileNotFound : regstatus::InvalidHandle;
    return key;
}

bool FileRegistryStore::keyExists(qint32 root, const QString& path)
{
    long status = 0;
    return existingKey(root, path, status) != nullptr;
}

long FileRegistryStore::createKey(qint32 root, const QString& path)
{
    // Every write of a value opens its key this way first; an existing key costs no copy.
    long status = 0;
    if (existingKey(root, path, status))
        return regstatus::Ok;
    return change([&](RegistryTree& tree, bool& changed) { return tree.create(root, path, nullptr, &changed); });
}

long FileRegistryStore::deleteKey(qint32 root, const QString& path)
{
    return change([&](RegistryTree& tree, bool& changed) {
        const long status = tree.remove(root, path, false);
        changed = status == regstatus::Ok;
        return status;
    });
}

long FileRegistryStore::queryValue(qint32 root, const QString& path, const QString& name, RegData& out)
{
    long status = 0;
    const RegistryTree::Key* key = existingKey(root, path, status);
    if (!key)
        return status;
    const RegistryTree::Value* value = key->value(name);
    if (!value)
        return regstatus::FileNotFound;
    out = value->data;
    return regstatus::Ok;
}

long FileRegistryStore::setValue(qint32 root, const QString& path, const QString& name, const RegData& data)
{
    return change([&](RegistryTree& tree, bool& changed) {
        RegistryTree::Key* key = tree.find(root, path);
        if (!key)
            return tree.root(root) ? regstatus::FileNotFound : regstatus::InvalidHandle;
        if (!RegistryTree::isValidValueName(name))
            return regstatus::InvalidParameter;
        changed = key->setValue(name, data);
        return regstatus::Ok;
    });
}

long FileRegistryStore::deleteValue(qint32 root, const QString& path, const QString& name)
{
    return change([&](RegistryTree& tree, bool& changed) {
        RegistryTree::Key* key = tree.find(root, path);
        if (!key)
            return tree.root(root) ? regstatus::FileNotFound : regstatus::InvalidHandle;
        changed = key->removeValue(name);
        return changed ? regstatus::Ok : regstatus::FileNotFound;
    });
}

long FileRegistryStore::valueNames(qint32 root, const QString& path, QStringList& out)
{
    out.clear();
    long status = 0;
    const RegistryTree::Key* key = existingKey(root, path, status);
    if (key) {
        for (const RegistryTree::Value& v : key->values())
            out.append(v.name);
    }
    return status;
}

long FileRegistryStore::subkeyNames(qint32 root, const QString& path, QStringList& out)
{
    out.clear();
    long status = 0;
    const RegistryTree::Key* key = existingKey(root, path, status);
    if (key) {
        for (const RegistryTree::Key& sub : key->subkeys())
            out.append(sub.name());
    }
    return status;
}
