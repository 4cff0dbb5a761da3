// The registry store on disk, as the program meets it at start: a file left by an earlier
// run, a crash, a hand edit or another program, with maybe a temporary copy left beside it by
// a save that was cut short. The store must hold exactly what the file says (or, for a file
// it cannot read, keep that file aside untouched and start empty), take changes, and give all
// of it back to the next start; stale temporary copies go, nothing else in the folder does.
//
// Input: one byte of choices, then the store file's bytes.
#include "support/FuzzCheck.h"
#include "support/TreeCompare.h"

#include "settings/FileRegistryStore.h"
#include "settings/RegeditFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>

#include <memory>

namespace {

const QString kSection = QStringLiteral("SOFTWARE\\Skelmar");

// One folder for the whole run, on a memory file system when there is one: every save syncs.
QTemporaryDir& folder()
{
    static QTemporaryDir dir(QDir(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                 .filePath(QStringLiteral("skelmar-fuzz-store-XXXXXX")));
    if (!dir.isValid())
        fuzz::fail(__FILE__, __LINE__, "a folder for the store", dir.errorString());
    return dir;
}

QString storePath() { return folder().filePath(QStringLiteral("registry.reg")); }

void emptyFolder()
{
    QDir dir(folder().path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        dir.remove(name);
}

void writeFile(const QString& name, const QByteArray& bytes, bool old)
{
    const QString path = folder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fuzz::fail(__FILE__, __LINE__, "writing a file for the store", path);
    f.close();
    if (old) {
        const timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
        ::utimes(QFile::encodeName(path).constData(), twoMinutesAgo);
    }
}

QStringList filesInFolder()
{
    return QDir(folder().path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Everything the store gives back through its calls, compared with a tree.
QString differenceFrom(FileRegistryStore& store, const RegistryTree::Key& key, qint32 root, const QString& path)
{
    QStringList names;
    const long valuesStatus = store.valueNames(root, path, names);
    if (valuesStatus != regstatus::Ok)
        return QStringLiteral("%1: valueNames gives %2").arg(path).arg(valuesStatus);
    if (names.size() != qsizetype(key.values().size()))
        return QStringLiteral("%1: %2 values, the file has %3").arg(path).arg(names.size()).arg(key.values().size());
    for (size_t i = 0; i < key.values().size(); ++i) {
        const RegistryTree::Value& v = key.values()[i];
        RegData got;
        if (names[qsizetype(i)] != v.name || store.queryValue(root, path, v.name, got) != regstatus::Ok || got.type != v.data.type
            || got.bytes != v.data.bytes)
            return QStringLiteral("%1: value %2 differs").arg(path, v.name);
    }
    if (store.subkeyNames(root, path, names) != regstatus::Ok || names.size() != qsizetype(key.subkeys().size()))
        return QStringLiteral("%1: subkeys differ").arg(path);
    for (size_t i = 0; i < key.subkeys().size(); ++i) {
        const RegistryTree::Key& sub = key.subkeys()[i];
        if (names[qsizetype(i)] != sub.name())
            return QStringLiteral("%1: subkey %2 / %3").arg(path, names[qsizetype(i)], sub.name());
        const QString difference = differenceFrom(store, sub, root, path.isEmpty() ? sub.name() : path + QLatin1Char('\\') + sub.name());
        if (!difference.isEmpty())
            return difference;
    }
    return QString();
}

QString differenceFrom(FileRegistryStore& store, const RegistryTree& tree)
{
    for (const RegistryTree::RootName& r : RegistryTree::rootNames()) {
        const QString difference = differenceFrom(store, *tree.root(r.handle), r.handle, QString());
        if (!difference.isEmpty())
            return QLatin1String(r.longName) + QLatin1Char('\\') + difference;
    }
    return QString();
}

// The first key (depth first) that has no subkeys, with its path; the root itself when none.
QString leafPath(const RegistryTree::Key& key, const QString& path)
{
    if (key.subkeys().empty())
        return path;
    const RegistryTree::Key& first = key.subkeys().front();
    return leafPath(first, path.isEmpty() ? first.name() : path + QLatin1Char('\\') + first.name());
}

// A value name made of input bytes, kept to what a value name may hold.
QString valueNameFrom(const QByteArray& bytes)
{
    QString name = QString::fromLatin1(bytes.left(24));
    name.remove(QLatin1Char('\0')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 choices = data[0];
    const QByteArray content = fuzz::rawBytes(data + 1, size - 1);

    emptyFolder();
    if (!(choices & 0x80))
        writeFile(QStringLiteral("registry.reg"), content, false);
    // Temporary copies of saves cut short: an old one goes, a fresh one may be a save in
    // progress and stays; look-alikes are never touched.
    const bool oldLeftover = choices & 0x01;
    const bool freshLeftover = choices & 0x02;
    const bool lookAlikes = choices & 0x04;
    if (oldLeftover)
        writeFile(QStringLiteral("registry.reg.Ab3xQz"), content, true);
    if (freshLeftover)
        writeFile(QStringLiteral("registry.reg.Fr35hz"), content, false);
    if (lookAlikes) {
        writeFile(QStringLiteral("registry.reg.damaged-20200101-000000"), "kept", true);
        writeFile(QStringLiteral("registry.reg.Ab3xQz7"), "kept", true);
        writeFile(QStringLiteral("registry.reg.Ab-xQz"), "kept", true);
        writeFile(QStringLiteral("other.reg.Ab3xQz"), "kept", true);
    }

    RegistryTree model;
    regedit::ParseError error;
    const bool readable = (choices & 0x80) || regedit::parse(content, model, error);
    if (!readable)
        model = RegistryTree();

    QStringList expectedFiles;
    {
        auto store = std::make_unique<FileRegistryStore>(storePath());
        const QStringList notices = store->takeNotices();
        if (readable) {
            FUZZ_CHECK(notices.isEmpty(), notices.join(u'\n'));
        } else {
            FUZZ_CHECK(notices.size() == 1, notices.join(u'\n'));
            FUZZ_CHECK(!QFileInfo::exists(storePath()), QStringLiteral("an unreadable file stayed in place"));
        }
        const QString loaded = differenceFrom(*store, model);
        FUZZ_CHECK(loaded.isEmpty(), QStringLiteral("loaded: ") + loaded);

        // Changes: a value of the program's own, a value written over, a value and a key removed.
        FUZZ_CHECK(store->createKey(hkey::LocalMachine, kSection) == regstatus::Ok, store->takeNotices().join(u'\n'));
        RegistryTree::Key* section = nullptr;
        model.create(hkey::LocalMachine, kSection, &section);
        const RegData text{regtype::Sz, content.left(64).replace('\0', ' ') + '\0'};
        const QString name = valueNameFrom(content);
        FUZZ_CHECK(store->setValue(hkey::LocalMachine, kSection, name, text) == regstatus::Ok, store->takeNotices().join(u'\n'));
        section->setValue(name, text);
        const RegData number{regtype::Dword, QByteArray("\x2a\0\0\0", 4)};
        FUZZ_CHECK(store->setValue(hkey::LocalMachine, kSection, QStringLiteral("Ping"), number) == regstatus::Ok,
                   store->takeNotices().join(u'\n'));
        section->setValue(QStringLiteral("Ping"), number);

        const RegistryTree::Key& user = *model.root(hkey::CurrentUser);
        const QString leaf = leafPath(user, QString());
        if (const RegistryTree::Key* key = model.find(hkey::CurrentUser, leaf); key && !key->values().empty()) {
            const QString doomed = key->values().front().name;
            FUZZ_CHECK(store->deleteValue(hkey::CurrentUser, leaf, doomed) == regstatus::Ok, store->takeNotices().join(u'\n'));
            model.find(hkey::CurrentUser, leaf)->removeValue(doomed);
        }
        if (!leaf.isEmpty()) {
            FUZZ_CHECK(store->deleteKey(hkey::CurrentUser, leaf) == regstatus::Ok, store->takeNotices().join(u'\n'));
            model.remove(hkey::CurrentUser, leaf, false);
        }
        FUZZ_CHECK(store->takeNotices().isEmpty(), QStringLiteral("a change gave a notice"));
        const QString changed = differenceFrom(*store, model);
        FUZZ_CHECK(changed.isEmpty(), QStringLiteral("after the changes: ") + changed);
    }

    // The next start reads back everything.
    auto next = std::make_unique<FileRegistryStore>(storePath());
    const QString reread = differenceFrom(*next, model);
    FUZZ_CHECK(reread.isEmpty(), QStringLiteral("after a restart: ") + reread);
    FUZZ_CHECK(next->takeNotices().isEmpty(), QStringLiteral("the saved file gave a notice"));

    const QStringList files = filesInFolder();
    FUZZ_CHECK(files.contains(QStringLiteral("registry.reg")), files.join(u' '));
    FUZZ_CHECK(!files.contains(QStringLiteral("registry.reg.Ab3xQz")), QStringLiteral("an old temporary copy stayed: ") + files.join(u' '));
    FUZZ_CHECK(files.contains(QStringLiteral("registry.reg.Fr35hz")) == freshLeftover, files.join(u' '));
    int damaged = 0;
    for (const QString& f : files)
        damaged += f.startsWith(QLatin1String("registry.reg.damaged-")) && f != QLatin1String("registry.reg.damaged-20200101-000000");
    FUZZ_CHECK(damaged == (readable ? 0 : 1), files.join(u' '));
    if (lookAlikes)
        for (const char* kept : {"registry.reg.damaged-20200101-000000", "registry.reg.Ab3xQz7", "registry.reg.Ab-xQz", "other.reg.Ab3xQz"})
            FUZZ_CHECK(files.contains(QLatin1String(kept)), QStringLiteral("%1 went: ").arg(QLatin1String(kept)) + files.join(u' '));
    const int expectedCount = 1 + (freshLeftover ? 1 : 0) + (lookAlikes ? 4 : 0) + (readable ? 0 : 1);
    FUZZ_CHECK(files.size() == expectedCount, QStringLiteral("files left: ") + files.join(u' '));
    return 0;
}
