#pragma once
// Shared fixtures of the registry tests: a store file in a fresh folder, and two ways to make
// saving it really fail while the tests run as root.
#include "settings/FileRegistryStore.h"
#include "settings/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace registrytest {

inline RegData data(qint32 type, const QByteArray& bytes)
{
    return RegData{type, bytes};
}

inline QByteArray bytesOf(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A store file "registry.reg" in a folder of its own, removed after the test.
class StoreFolder {
public:
    StoreFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString folder() const { return dir_.path(); }
    QString file() const { return dir_.filePath(QStringLiteral("registry.reg")); }
    std::unique_ptr<FileRegistryStore> open() const { return std::make_unique<FileRegistryStore>(file()); }

private:
    QTemporaryDir dir_;
};

#ifdef Q_OS_LINUX
// Caps the size of files this process may write, as a full disk would: a write past it
// fails with EFBIG (SIGXFSZ is ignored meanwhile). Restored when it goes out of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

// Marks a folder immutable: nothing can be created, renamed or removed in it, not even by
// root. Not every file system offers the flag; active() says whether it took.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const QString& folder)
    {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) != 0)
            return;
        int immutable = flags_ | FS_IMMUTABLE_FL;
        active_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &immutable) == 0;
    }
    ~ImmutableFolder()
    {
        if (active_)
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool active() const { return active_; }

private:
    int fd_ = -1;
    int flags_ = 0;
    bool active_ = false;
};
#else
// Elsewhere the tests that need these are skipped.
struct FileSizeLimit {
    explicit FileSizeLimit(long long) {}
    bool active() const { return false; }
};
struct ImmutableFolder {
    explicit ImmutableFolder(const QString&) {}
    bool active() const { return false; }
};
#endif

} // namespace registrytest
