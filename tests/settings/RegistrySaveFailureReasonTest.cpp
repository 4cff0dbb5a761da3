// A save that fails during a session tells the user why at that moment: the error cRegistry
// raises carries the system's own words ("No space left on device", "Read-only file system")
// and the file. Tried on real file systems: a 64 KiB tmpfs that fills up, and one remounted
// read-only, each mounted in a private mount namespace of a child process so that nothing
// outside the test sees them.
#include "RegistryTestSupport.h"

#include "settings/cRegistry.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#endif

using namespace registrytest;

namespace {

const QString kSection = QStringLiteral("SOFTWARE\\Skelmar");

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        return QString::number(e.number()) + QLatin1Char(' ') + e.description();
    }
    return QStringLiteral("no error");
}

#ifdef Q_OS_LINUX
// Runs body in a forked child that has a mount namespace of its own with a 64 KiB tmpfs on
// folder; the child's answers come back as lines. Anything that goes wrong in the child comes
// back as a line starting with "child:".
QStringList onSmallTmpfs(const QString& folder, const std::function<QStringList()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {QStringLiteral("child: no pipe")};
    const pid_t child = ::fork();
    if (child < 0)
        return {QStringLiteral("child: no fork")};
    if (child == 0) {
        ::close(channel[0]);
        QStringList answer;
        if (::unshare(CLONE_NEWNS) != 0)
            answer = {QStringLiteral("child: unshare(CLONE_NEWNS): %1").arg(QString::fromLocal8Bit(strerror(errno)))};
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            answer = {QStringLiteral("child: making mounts private: %1").arg(QString::fromLocal8Bit(strerror(errno)))};
        else if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            answer = {QStringLiteral("child: mounting tmpfs: %1").arg(QString::fromLocal8Bit(strerror(errno)))};
        else
            answer = body();
        const QByteArray bytes = answer.join(u'\n').toUtf8();
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(channel[1], bytes.constData() + at, size_t(bytes.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
        ::_exit(0); // no exit handlers: they belong to the parent's test run
    }
    ::close(channel[1]);
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return {QStringLiteral("child: ended by signal %1").arg(WTERMSIG(status))};
    return QString::fromUtf8(bytes).split(u'\n');
}

// Fills the file system of folder up to all but `leave` bytes.
QString fillUp(const QString& folder, qint64 leave)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return QStringLiteral("no filler");
    const QByteArray block(4096, 'f');
    qint64 size = 0;
    ssize_t n;
    while ((n = ::write(fd, block.constData(), size_t(block.size()))) > 0)
        size += n;
    const bool truncated = ::ftruncate(fd, qMax<qint64>(0, size - leave)) == 0;
    ::close(fd);
    return truncated ? QString() : QStringLiteral("cannot truncate the filler");
}

// The user running the tests must be able to mount; on the machines the tests are made for
// that user is root.
bool canMount() { return ::geteuid() == 0; }
#endif

class RegistrySaveFailureReasonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef Q_OS_LINUX
        if (!canMount())
            GTEST_SKIP() << "mounting a small file system needs root";
#else
        GTEST_SKIP() << "private mounts are a Linux facility";
#endif
        ASSERT_TRUE(folder.isValid());
    }
    QString storeFile() const { return folder.filePath(QStringLiteral("registry.reg")); }

    QTemporaryDir folder;
};

} // namespace

#ifdef Q_OS_LINUX
TEST_F(RegistrySaveFailureReasonTest, AFullDiskIsNamedInTheErrorOfTheWriteThatMetIt)
{
    // With no room at all the first write fails; with some room it writes part of the file
    // first and fails on the next write. Both must name the full disk.
    for (const qint64 leave : {qint64(0), qint64(8192)}) {
        SCOPED_TRACE(leave);
        const QString file = storeFile();
        const QStringList answer = onSmallTmpfs(folder.path(), [&] {
            FileRegistryStore store(file);
            cRegistry reg(store);
            reg.setClassKey(hkey::LocalMachine);
            reg.setSectionKey(kSection);
            reg.setValueKey(QStringLiteral("Keep"));
            reg.setValueType(regtype::Sz);
            reg.setValue(Variant(QStringLiteral("kept")));
            const QByteArray before = readFile(file);
            const QString filled = fillUp(folder.path(), leave);

            reg.setValueKey(QStringLiteral("Name"));
            const QString valueError = errorOf([&] { reg.setValue(Variant(QString(24 * 1024, u'x'))); });
            const QString unchanged = readFile(file) == before ? QStringLiteral("unchanged") : QStringLiteral("changed");
            const QString files = filesIn(folder.path()).join(u' ');
            reg.setSectionKey(QStringLiteral("SOFTWARE\\New"));
            reg.setValueKey(QStringLiteral("Other"));
            const QString keyError = errorOf([&] { reg.setValue(Variant(QString(24 * 1024, u'y'))); });
            return QStringList{filled, valueError, keyError, unchanged, files, store.takeNotices().value(0)};
        });
        ASSERT_EQ(answer.size(), 6) << answer.join(u'\n').toStdString();
        EXPECT_EQ(answer[0], QString()) << "the file system was filled";

        const QString reason = QStringLiteral(": No space left on device while writing %1").arg(file);
        const QString value = QStringLiteral("%1 Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\Skelmar',Key: 'Name' to value: 'xxx")
                                  .arg(cRegistry::ErrSetValue);
        EXPECT_TRUE(answer[1].startsWith(value)) << answer[1].left(200).toStdString();
        EXPECT_TRUE(answer[1].endsWith(reason)) << answer[1].right(200).toStdString();
        // A key that does not exist yet is made first: on a disk without any room that fails,
        // with the same reason; with a little room the key is made and the value fails.
        const QString key = QStringLiteral("%1 Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\New',Key: 'Other' to value: 'yyy")
                                .arg(leave == 0 ? cRegistry::ErrGeneral : cRegistry::ErrSetValue);
        EXPECT_TRUE(answer[2].startsWith(key)) << answer[2].left(200).toStdString();
        EXPECT_TRUE(answer[2].endsWith(reason)) << answer[2].right(200).toStdString();

        EXPECT_EQ(answer[3], QStringLiteral("unchanged"));
        EXPECT_EQ(answer[4], QStringLiteral("filler registry.reg")) << "no half-written copy is left";
        EXPECT_TRUE(answer[5].startsWith(QStringLiteral("The settings file %1 could not be saved (No space left on device while writing it);").arg(file)))
            << answer[5].toStdString();
    }
}

TEST_F(RegistrySaveFailureReasonTest, AReadOnlyFileSystemIsNamedInTheErrorOfTheWriteThatMetIt)
{
    const QString file = storeFile();
    const QStringList answer = onSmallTmpfs(folder.path(), [&] {
        FileRegistryStore store(file);
        cRegistry reg(store);
        reg.setClassKey(hkey::LocalMachine);
        reg.setSectionKey(kSection);
        reg.setValueKey(QStringLiteral("Keep"));
        reg.setValueType(regtype::Sz);
        reg.setValue(Variant(QStringLiteral("kept")));
        if (::mount(nullptr, QFile::encodeName(folder.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return QStringList{QStringLiteral("child: remounting read-only: %1").arg(QString::fromLocal8Bit(strerror(errno)))};
        reg.setValueKey(QStringLiteral("Name"));
        const QString valueError = errorOf([&] { reg.setValue(Variant(QStringLiteral("new"))); });
        RegData kept;
        store.queryValue(hkey::LocalMachine, kSection, QStringLiteral("Keep"), kept);
        return QStringList{valueError, QString::fromLatin1(kept.bytes.toHex())};
    });
    ASSERT_EQ(answer.size(), 2) << answer.join(u'\n').toStdString();
    EXPECT_EQ(answer[0], QStringLiteral("%1 Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\Skelmar',Key: 'Name' to "
                                        "value: 'new': Read-only file system while making a new copy of %2")
                             .arg(cRegistry::ErrSetValue)
                             .arg(file));
    EXPECT_EQ(answer[1], QStringLiteral("6b65707400")) << "the stored value stays";
}
#endif

TEST(RegistrySaveFailureReason, ErrorsThatAreNotTheStoresOwnCarryNoStaleReason)
{
    StoreFolder folder;
    auto store = folder.open();
    cRegistry reg(*store);
    reg.setClassKey(hkey::LocalMachine);
    reg.setSectionKey(kSection);
    reg.setValueKey(QStringLiteral("Name"));
    // A failed save first, so the store has a reason at hand...
    {
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        reg.setValueType(regtype::Sz);
        EXPECT_NE(errorOf([&] { reg.setValue(Variant(QString(4096, u'x'))); }).indexOf(QStringLiteral("File too large while writing")), -1);
    }
    // ...which a later failure of another kind must not borrow.
    reg.setValueType(regtype::Link);
    EXPECT_EQ(errorOf([&] { reg.setValue(Variant(QStringLiteral("x"))); }),
              QStringLiteral("%1 Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\Skelmar',Key: 'Name' to value: 'x'")
                  .arg(cRegistry::ErrSetValue));
}
