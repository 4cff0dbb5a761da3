// A save cut short leaves its new copy of the store beside it, named like "registry.reg.Ab3xQz";
// opening the store at the next start removes such copies once they are a minute old, and
// touches nothing else in the folder.
#include "RegistryTestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace registrytest;

namespace {

const QString kSection = QStringLiteral("SOFTWARE\\Skelmar");

void makeOld(const QString& path)
{
    const timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), twoMinutesAgo), 0) << path.toStdString();
}

} // namespace

#ifdef Q_OS_LINUX
TEST(RegistryStaleCopy, ACopyLeftByASaveThatWasKilledGoesAtTheNextStart)
{
    StoreFolder folder;
    {
        auto store = folder.open();
        ASSERT_EQ(store->createKey(hkey::LocalMachine, kSection), regstatus::Ok);
        ASSERT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral("Keep"), data(regtype::Sz, QByteArray("kept\0", 5))),
                  regstatus::Ok);
    }
    const QByteArray before = readFile(folder.file());

    // A child process saves a value larger than it may write; the system kills it in the
    // middle of that write (SIGXFSZ), as a crash or a kill would end any save.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        FileRegistryStore store(folder.file());
        store.setValue(hkey::LocalMachine, kSection, QStringLiteral("Big"), data(regtype::Binary, QByteArray(64 * 1024, 'b')));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not cut short: " << status;

    QStringList files = filesIn(folder.folder());
    ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    const QString copy = files.at(0) == QLatin1String("registry.reg") ? files.at(1) : files.at(0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^registry\\.reg\\.[A-Za-z0-9]{6}$")).match(copy).hasMatch()) << copy.toStdString();
    EXPECT_EQ(readFile(folder.file()), before) << "the store itself is whole";

    // At once it may still be another process's save in progress: it stays.
    folder.open()->keyExists(hkey::LocalMachine, kSection);
    EXPECT_EQ(filesIn(folder.folder()).size(), 2);

    makeOld(QDir(folder.folder()).filePath(copy));
    auto next = folder.open();
    RegData kept;
    EXPECT_EQ(next->queryValue(hkey::LocalMachine, kSection, QStringLiteral("Keep"), kept), regstatus::Ok);
    EXPECT_EQ(filesIn(folder.folder()), QStringList{QStringLiteral("registry.reg")});
    EXPECT_TRUE(next->takeNotices().isEmpty());
}

TEST(RegistryStaleCopy, OnlyOldCopiesOfExactlyTheSaveCopyNameGo)
{
    struct Entry {
        const char* name;
        bool old;
        bool goes;
    };
    const Entry entries[] = {
        {"registry.reg.Ab3xQz", true, true},
        {"registry.reg.0a9Z00", true, true},
        {"registry.reg.Fr35hz", false, false},              // young: a save may be writing it
        {"registry.reg", true, false},                      // the store
        {"registry.reg.damaged-20240101-000000", true, false}, // a damaged store kept aside
        {"registry.reg.Ab3xQ", true, false},
        {"registry.reg.Ab3xQz7", true, false},
        {"registry.reg.Ab-xQz", true, false},
        {"registry.reg.Ab xQz", true, false},
        {"other.reg.Ab3xQz", true, false},
        {"registry.reg.Ab3xQz.bak", true, false},
    };
    StoreFolder folder;
    const QDir dir(folder.folder());
    QStringList staying;
    for (const Entry& e : entries) {
        ASSERT_TRUE(writeFile(dir.filePath(QLatin1String(e.name)), QLatin1String(e.name) == QLatin1String("registry.reg") ? QByteArray("REGEDIT4\r\n") : QByteArray("x")));
        if (e.old)
            makeOld(dir.filePath(QLatin1String(e.name)));
        if (!e.goes)
            staying << QLatin1String(e.name);
    }
    // Of the right name but no regular file: a folder, and a link (whose target stays too).
    ASSERT_TRUE(dir.mkdir(QStringLiteral("registry.reg.Dir123")));
    makeOld(dir.filePath(QStringLiteral("registry.reg.Dir123")));
    ASSERT_EQ(::symlink("other.reg.Ab3xQz", QFile::encodeName(dir.filePath(QStringLiteral("registry.reg.Lnk123"))).constData()), 0);
    makeOld(dir.filePath(QStringLiteral("registry.reg.Lnk123")));
    staying << QStringLiteral("registry.reg.Dir123") << QStringLiteral("registry.reg.Lnk123");

    auto store = folder.open();
    EXPECT_FALSE(store->keyExists(hkey::LocalMachine, kSection));
    QStringList left = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    staying.sort();
    EXPECT_EQ(left, staying);
    EXPECT_TRUE(store->takeNotices().isEmpty());
}
#endif
