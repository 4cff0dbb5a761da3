#include "FileRegistryStore.h"

#include "RegeditFormat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// A store that keeps failing to save must not grow its notice list without end.
constexpr int MaxNotices = 20;
// A new copy younger than this may belong to a save still running in another process.
constexpr qint64 StaleCopyAgeSeconds = 60;

// The name a save gives its new copy: the store's name, a dot and six letters or digits.
QRegularExpression saveCopyName(const QString& storeName)
{
    return QRegularExpression(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(storeName)));
}

// A save cut short (the program killed, the machine switched off) leaves its complete new
// copy beside the store, and nothing else would ever remove it. Only regular files of exactly
// the copies' name and older than a minute go; the store, the damaged files kept aside and
// anything else stay.
void removeStaleSaveCopies(const QString& storePath)
{
    const QFileInfo store(storePath);
    const QDir folder = store.absoluteDir();
    const QRegularExpression copyName = saveCopyName(store.fileName());
    const QStringList candidates =
        folder.entryList({store.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        if (!copyName.match(name).hasMatch())
            continue;
        const QString path = folder.filePath(name);
#ifdef Q_OS_UNIX
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)
            || qint64(::time(nullptr)) - qint64(st.st_mtime) < StaleCopyAgeSeconds)
            continue;
#else
        const QFileInfo info(path);
        if (!info.isFile() || info.isSymLink() || info.lastModified().secsTo(QDateTime::currentDateTime()) < StaleCopyAgeSeconds)
            continue;
#endif
        QFile::remove(path);
    }
}

// Where the store's bytes live: a store that is a symbolic link (into a folder of dotfiles,
// say) is written through the link, which stays a link.
QString resolvedStorePath(const QString& storePath)
{
    QFileInfo file(storePath);
    for (int depth = 0; depth < 40 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? storePath : file.filePath();
}

// What the file holds, up to limit bytes. Asking QFile for limit bytes at once would take a
// buffer of the whole ceiling for every load, however small the file.
QByteArray readUpTo(QFile& file, qint64 limit)
{
    constexpr qint64 Chunk = 64 * 1024;
    QByteArray data;
    data.reserve(qsizetype(qBound<qint64>(0, file.size() + 1, limit)));
    while (data.size() < limit) {
        const QByteArray chunk = file.read(qMin(Chunk, limit - data.size()));
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    return data;
}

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

QByteArray copySuffix()
{
    static const char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(7, '.');
    for (qsizetype i = 1; i < suffix.size(); ++i)
        suffix[i] = characters[QRandomGenerator::global()->bounded(int(sizeof characters - 1))];
    return suffix;
}

// Writes bytes as the new content of target: into a new copy beside it, synced, then renamed
// over it, so that the target is always either the old file or the new one. On failure the
// copy is removed, `step` says which call failed and `error` is the errno of that very call,
// read before anything else can change it.
bool replaceFile(const QString& target, const QByteArray& bytes, struct stat& written, QString& step, int& error)
{
    const QByteArray targetName = QFile::encodeName(target);
    QByteArray copy;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        copy = targetName + copySuffix();
        fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errno;
        step = QStringLiteral("making a new copy of");
        return false;
    }
    const auto failAt = [&](const char* what, int errorNumber) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(copy.constData());
        step = QLatin1String(what);
        error = errorNumber;
        return false;
    };

    // The store keeps the permissions it has (a user may have narrowed them); a new one gets
    // the usual ones of the user's umask.
    struct stat old;
    if (::stat(targetName.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            const int e = errno;
            if (e == EINTR)
                continue;
            return failAt("writing", e);
        }
        if (n == 0)
            return failAt("writing", EIO);
        data += n;
        left -= n;
    }
    // A full disk can first show here, when delayed allocation meets the disk.
    if (::fsync(fd) != 0)
        return failAt("syncing", errno);
    if (::fstat(fd, &written) != 0)
        return failAt("syncing", errno);
    const int closed = ::close(fd);
    const int closeError = errno;
    fd = -1;
    if (closed != 0)
        return failAt("closing", closeError);
    if (::rename(copy.constData(), targetName.constData()) != 0)
        return failAt("replacing", errno);
    syncFolderOf(target);
    return true;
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
    if (!loaded_)
        removeStaleSaveCopies(resolvedStorePath(path_));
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
    const QByteArray data = readUpTo(file, regedit::MaxFileSize + 1);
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
    failureReason_.clear();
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
    if (keepOffDisk_) {
        failureReason_ = QStringLiteral("the settings file %1 could not be read at start, so it is not written over").arg(path_);
        tree_ = std::move(before);
        return regstatus::WriteFault;
    }
    if (!save(tree_)) {
        tree_ = std::move(before);
        return regstatus::WriteFault;
    }
    return regstatus::Ok;
}

bool FileRegistryStore::save(const RegistryTree& tree)
{
    const QByteArray bytes = regedit::write(tree);
    if (bytes.size() > regedit::MaxFileSize) {
        failureReason_ = QStringLiteral("the settings file %1 would grow past %2 MiB")
                             .arg(path_)
                             .arg(regedit::MaxFileSize / (1024 * 1024));
        notice(QStringLiteral("The settings file %1 could not be saved (it would grow past %2 MiB); the last "
                              "change was not kept. Remove values that are not needed.")
                   .arg(path_)
                   .arg(regedit::MaxFileSize / (1024 * 1024)));
        return false;
    }

#ifdef Q_OS_UNIX
    struct stat written;
    QString step;
    int error = 0;
    if (!replaceFile(resolvedStorePath(path_), bytes, written, step, error)) {
        const QString cause = QString::fromLocal8Bit(std::strerror(error));
        failureReason_ = QStringLiteral("%1 while %2 %3").arg(cause, step, path_);
        notice(QStringLiteral("The settings file %1 could not be saved (%2 while %3 it); the last change was not kept. "
                              "Free some disk space or check the permissions of its folder.")
                   .arg(path_, cause, step));
        return false;
    }
    stamp_ = stampFromStat<Stamp>(written);
#else
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString cause = file.errorString();
        file.cancelWriting();
        failureReason_ = QStringLiteral("%1 while saving %2").arg(cause, path_);
        notice(QStringLiteral("The settings file %1 could not be saved (%2); the last change was not kept. Free "
                              "some disk space or check the permissions of its folder.")
                   .arg(path_, cause));
        return false;
    }
    stamp_ = stampOf(path_);
#endif
    return true;
}

QString FileRegistryStore::failureReason() const { return failureReason_; }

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
