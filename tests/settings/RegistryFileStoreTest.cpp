// The file store: what reaches the disk and comes back, what happens when the disk refuses,
// and what happens to a file that cannot be read.
#include "RegistryTestSupport.h"

#include "settings/RegeditFormat.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

#include <gtest/gtest.h>

using namespace registrytest;

namespace {

const QString kSection = QStringLiteral("SOFTWARE\\Skelmar");

struct StoredValue {
    qint32 root;
    QString path;
    QString name;
    RegData data;
};

// One value of every kind the file has to carry, with names and texts that need escaping.
QList<StoredValue> everyKindOfValue()
{
    QByteArray longText(20000, 'L');
    longText.append('\0');
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    QByteArray highText;
    for (int i = 0x80; i < 0x100; ++i)
        highText.append(char(i));
    highText.append('\0');
    const QString s = kSection;
    return {
        {hkey::LocalMachine, s, QStringLiteral("Text"), data(regtype::Sz, QByteArray("hello world\0", 12))},
        {hkey::LocalMachine, s, QStringLiteral("Quotes \"and\" \\slashes\\"), data(regtype::Sz, QByteArray("C:\\a \"b\"\\\0", 11))},
        {hkey::LocalMachine, s, QString(), data(regtype::Sz, QByteArray("the default\0", 12))},
        {hkey::LocalMachine, s, QStringLiteral("@"), data(regtype::Sz, QByteArray("at\0", 3))},
        {hkey::LocalMachine, s, QStringLiteral("a=b;c]"), data(regtype::Sz, QByteArray("x\0", 2))},
        {hkey::LocalMachine, s, QStringLiteral("OnlyNul"), data(regtype::Sz, QByteArray(1, '\0'))},
        {hkey::LocalMachine, s, QStringLiteral("SizeZero"), data(regtype::Sz, QByteArray())},
        {hkey::LocalMachine, s, QStringLiteral("NoNul"), data(regtype::Sz, QByteArray("ab"))},
        {hkey::LocalMachine, s, QStringLiteral("InnerNul"), data(regtype::Sz, QByteArray("a\0b\0", 4))},
        {hkey::LocalMachine, s, QStringLiteral("LineBreaks"), data(regtype::Sz, QByteArray("one\r\ntwo\nthree\0", 15))},
        {hkey::LocalMachine, s, QStringLiteral("High"), data(regtype::Sz, highText)},
        {hkey::LocalMachine, s, QStringLiteral("Long"), data(regtype::Sz, longText)},
        {hkey::LocalMachine, s, QStringLiteral(u"Ünïcødé €"), data(regtype::Sz, QByteArray("\xdc\0", 2))},
        {hkey::LocalMachine, s, QStringLiteral("Expand"), data(regtype::ExpandSz, QByteArray("%TEMP%\\x\0", 9))},
        {hkey::LocalMachine, s, QStringLiteral("Binary"), data(regtype::Binary, allBytes)},
        {hkey::LocalMachine, s, QStringLiteral("EmptyBinary"), data(regtype::Binary, QByteArray())},
        {hkey::LocalMachine, s, QStringLiteral("Dword"), data(regtype::Dword, bytesOf({0x0a, 0, 0, 0x80}))},
        {hkey::LocalMachine, s, QStringLiteral("ShortDword"), data(regtype::Dword, bytesOf({1, 2, 3}))},
        {hkey::LocalMachine, s, QStringLiteral("BigEndian"), data(regtype::DwordBigEndian, bytesOf({0, 0, 1, 2}))},
        {hkey::LocalMachine, s, QStringLiteral("Link"), data(regtype::Link, bytesOf({'l', 0, 'k', 0}))},
        {hkey::LocalMachine, s, QStringLiteral("Multi"), data(regtype::MultiSz, QByteArray("a\0bc\0\0", 6))},
        {hkey::LocalMachine, s, QStringLiteral("None"), data(regtype::None, QByteArray())},
        {hkey::LocalMachine, s, QStringLiteral("Qword"), data(11, bytesOf({1, 2, 3, 4, 5, 6, 7, 8}))},
        {hkey::LocalMachine, s, QStringLiteral("HighType"), data(qint32(0xFFFF0001u), bytesOf({1}))},
        {hkey::CurrentUser, QStringLiteral("Software\\dma design ltd\\gta2\\Network"), QStringLiteral("PlayerName"),
         data(regtype::Sz, QByteArray("Nick\0", 5))},
        {hkey::ClassesRoot, QStringLiteral(".skg"), QString(), data(regtype::Sz, QByteArray("Skelmar.Game\0", 13))},
        {hkey::LocalMachine, s + QStringLiteral("\\Key [with] brackets]\\ spaced "), QStringLiteral("v"),
         data(regtype::Sz, QByteArray("1\0", 2))},
        {hkey::LocalMachine, QStringLiteral(u"SOFTWARE\\Škoda ÿ"), QStringLiteral("v"), data(regtype::Sz, QByteArray("2\0", 2))},
    };
}

class RegistryFileStoreTest : public ::testing::Test {
protected:
    StoreFolder folder;
};

TEST_F(RegistryFileStoreTest, EveryKindOfValueComesBackByteForByteFromANewStore)
{
    const QList<StoredValue> values = everyKindOfValue();
    {
        auto store = folder.open();
        for (const StoredValue& v : values) {
            ASSERT_EQ(store->createKey(v.root, v.path), regstatus::Ok) << v.path.toStdString();
            ASSERT_EQ(store->setValue(v.root, v.path, v.name, v.data), regstatus::Ok) << v.name.toStdString();
        }
        ASSERT_EQ(store->createKey(hkey::LocalMachine, kSection + QStringLiteral("\\Empty\\Deeper")), regstatus::Ok);
        EXPECT_TRUE(store->takeNotices().isEmpty());
    }
    auto reread = folder.open();
    for (const StoredValue& v : values) {
        SCOPED_TRACE(v.name.toStdString());
        RegData got;
        ASSERT_EQ(reread->queryValue(v.root, v.path, v.name, got), regstatus::Ok);
        EXPECT_EQ(got.type, v.data.type);
        EXPECT_EQ(got.bytes.toHex(' ').toStdString(), v.data.bytes.toHex(' ').toStdString());
    }
    QStringList names;
    ASSERT_EQ(reread->valueNames(hkey::LocalMachine, kSection, names), regstatus::Ok);
    QStringList expectedNames;
    for (const StoredValue& v : values) {
        if (v.root == hkey::LocalMachine && v.path == kSection)
            expectedNames.append(v.name);
    }
    EXPECT_EQ(names, expectedNames) << "values keep their order";
    EXPECT_TRUE(reread->keyExists(hkey::LocalMachine, kSection + QStringLiteral("\\Empty\\Deeper")))
        << "a key without values is kept";
    ASSERT_EQ(reread->subkeyNames(hkey::LocalMachine, kSection, names), regstatus::Ok);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Key [with] brackets]"), QStringLiteral("Empty")}));
    EXPECT_TRUE(reread->takeNotices().isEmpty());
}

TEST_F(RegistryFileStoreTest, TheFileIsRegedit4WithCrLfLineEndsThatRegeditReads)
{
    auto store = folder.open();
    ASSERT_EQ(store->createKey(hkey::LocalMachine, kSection), regstatus::Ok);
    ASSERT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral("Name"), data(regtype::Sz, QByteArray("caf\xe9\0", 5))),
              regstatus::Ok);
    ASSERT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral("Ping"), data(regtype::Dword, bytesOf({10, 0, 0, 0}))),
              regstatus::Ok);
    ASSERT_EQ(store->setValue(hkey::LocalMachine, kSection, QString(), data(regtype::Binary, QByteArray(40, '\x01'))),
              regstatus::Ok);
    const QByteArray file = readFile(folder.file());
    EXPECT_EQ(file,
              QByteArray("REGEDIT4\r\n"
                         "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
                         "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]\r\n"
                         "\"Name\"=\"caf\xe9\"\r\n"
                         "\"Ping\"=dword:0000000a\r\n"
                         "@=hex:01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,\\\r\n"
                         "  01,01,01,01,01,01,01,01,01,01,01,01,01,01,01,01\r\n"
                         "\r\n"));
}

TEST_F(RegistryFileStoreTest, NamesAreFoundWithoutRegardToCaseAndKeepTheirFirstSpelling)
{
    auto store = folder.open();
    ASSERT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar")), regstatus::Ok);
    ASSERT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("software\\SKELMAR\\Sub")), regstatus::Ok);
    ASSERT_EQ(store->setValue(hkey::LocalMachine, QStringLiteral("Software\\skelmar"), QStringLiteral("timestamp"),
                              data(regtype::Sz, QByteArray("1\0", 2))),
              regstatus::Ok);
    ASSERT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral(u"ÉTÉ"), data(regtype::Sz, QByteArray("a\0", 2))),
              regstatus::Ok);
    ASSERT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral(u"été"), data(regtype::Sz, QByteArray("b\0", 2))),
              regstatus::Ok);
    auto reread = folder.open();
    RegData got;
    ASSERT_EQ(reread->queryValue(hkey::LocalMachine, QStringLiteral("SOFTWARE\\SKELMAR"), QStringLiteral("Timestamp"), got),
              regstatus::Ok);
    EXPECT_EQ(got.bytes, QByteArray("1\0", 2));
    ASSERT_EQ(reread->queryValue(hkey::LocalMachine, kSection, QStringLiteral(u"Été"), got), regstatus::Ok);
    EXPECT_EQ(got.bytes, QByteArray("b\0", 2));
    QStringList names;
    reread->valueNames(hkey::LocalMachine, kSection, names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("timestamp"), QStringLiteral(u"ÉTÉ")}));
    const QByteArray file = readFile(folder.file());
    EXPECT_TRUE(file.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]\r\n"));
    EXPECT_TRUE(file.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar\\Sub]\r\n"));
    EXPECT_FALSE(file.contains("SKELMAR"));
}

TEST_F(RegistryFileStoreTest, CallsOutsideWhatTheStoreCanHoldAreRefused)
{
    auto store = folder.open();
    const RegData one = data(regtype::Sz, QByteArray("1\0", 2));
    EXPECT_EQ(store->createKey(qint32(0x80000004u), QStringLiteral("x")), regstatus::InvalidHandle);
    EXPECT_EQ(store->createKey(1234, QStringLiteral("x")), regstatus::InvalidHandle);
    EXPECT_FALSE(store->keyExists(1234, QString()));
    EXPECT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("\\Leading")), regstatus::InvalidParameter);
    EXPECT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("a\\\\b")), regstatus::InvalidParameter);
    EXPECT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("line\nbreak")), regstatus::InvalidParameter);
    EXPECT_EQ(store->createKey(hkey::LocalMachine, QString(256, u'k')), regstatus::InvalidParameter);
    EXPECT_EQ(store->createKey(hkey::LocalMachine, QStringList(513, QStringLiteral("d")).join(u'\\')), regstatus::InvalidParameter);
    EXPECT_EQ(store->createKey(hkey::LocalMachine, QString(255, u'k')), regstatus::Ok);
    EXPECT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("Trailing\\")), regstatus::Ok);
    EXPECT_TRUE(store->keyExists(hkey::LocalMachine, QStringLiteral("Trailing")));

    EXPECT_EQ(store->setValue(hkey::LocalMachine, QStringLiteral("Missing"), QStringLiteral("v"), one), regstatus::FileNotFound);
    EXPECT_EQ(store->setValue(hkey::LocalMachine, QStringLiteral("Trailing"), QStringLiteral("a\r\nb"), one),
              regstatus::InvalidParameter);
    EXPECT_EQ(store->setValue(hkey::LocalMachine, QStringLiteral("Trailing"), QString(16384, u'v'), one),
              regstatus::InvalidParameter);
    EXPECT_EQ(store->deleteValue(hkey::LocalMachine, QStringLiteral("Trailing"), QStringLiteral("v")), regstatus::FileNotFound);

    EXPECT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("Parent\\Child")), regstatus::Ok);
    EXPECT_EQ(store->deleteKey(hkey::LocalMachine, QStringLiteral("Parent")), regstatus::AccessDenied);
    EXPECT_EQ(store->deleteKey(hkey::LocalMachine, QString()), regstatus::AccessDenied);
    EXPECT_EQ(store->deleteKey(hkey::LocalMachine, QStringLiteral("Parent\\Nope")), regstatus::FileNotFound);
    EXPECT_EQ(store->deleteKey(hkey::LocalMachine, QStringLiteral("parent\\child")), regstatus::Ok);
    EXPECT_EQ(store->deleteKey(hkey::LocalMachine, QStringLiteral("Parent")), regstatus::Ok);

    QStringList names{QStringLiteral("stale")};
    EXPECT_EQ(store->valueNames(hkey::LocalMachine, QStringLiteral("Missing"), names), regstatus::FileNotFound);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(store->takeNotices().isEmpty());
}

TEST_F(RegistryFileStoreTest, AChangeMadeByAnotherProcessIsSeenAtTheNextCall)
{
    auto mine = folder.open();
    auto theirs = folder.open();
    ASSERT_EQ(mine->createKey(hkey::LocalMachine, kSection), regstatus::Ok);
    ASSERT_EQ(mine->setValue(hkey::LocalMachine, kSection, QStringLiteral("A"), data(regtype::Sz, QByteArray("1\0", 2))),
              regstatus::Ok);

    RegData got;
    ASSERT_EQ(theirs->queryValue(hkey::LocalMachine, kSection, QStringLiteral("A"), got), regstatus::Ok);
    ASSERT_EQ(theirs->setValue(hkey::LocalMachine, kSection, QStringLiteral("A"), data(regtype::Sz, QByteArray("2\0", 2))),
              regstatus::Ok);
    ASSERT_EQ(mine->queryValue(hkey::LocalMachine, kSection, QStringLiteral("A"), got), regstatus::Ok);
    EXPECT_EQ(got.bytes, QByteArray("2\0", 2));

    // A change of my own goes on top of theirs rather than over it.
    ASSERT_EQ(theirs->setValue(hkey::LocalMachine, kSection, QStringLiteral("B"), data(regtype::Sz, QByteArray("b\0", 2))),
              regstatus::Ok);
    ASSERT_EQ(mine->setValue(hkey::LocalMachine, kSection, QStringLiteral("C"), data(regtype::Sz, QByteArray("c\0", 2))),
              regstatus::Ok);
    auto third = folder.open();
    QStringList names;
    third->valueNames(hkey::LocalMachine, kSection, names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // A replacement of the same size is seen as well.
    QByteArray replaced = readFile(folder.file());
    const qsizetype at = replaced.indexOf("\"A\"=\"2\"");
    ASSERT_GE(at, 0);
    replaced[at + 5] = '9';
    QSaveFile other(folder.file());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(replaced);
    ASSERT_TRUE(other.commit());
    ASSERT_EQ(mine->queryValue(hkey::LocalMachine, kSection, QStringLiteral("A"), got), regstatus::Ok);
    EXPECT_EQ(got.bytes, QByteArray("9\0", 2));

    ASSERT_TRUE(QFile::remove(folder.file()));
    EXPECT_FALSE(mine->keyExists(hkey::LocalMachine, kSection)) << "a removed file is an empty registry";
}

// What must hold after a save that failed: the call says so, the file and the memory are as
// before, no temporary file is left, the user is told why, and the next change saves cleanly
// without the failed one.
void expectFailedSaveLeftNoTrace(FileRegistryStore& store, const StoreFolder& folder, const QByteArray& fileBefore)
{
    EXPECT_EQ(readFile(folder.file()), fileBefore);
    EXPECT_EQ(filesIn(folder.folder()), QStringList{QStringLiteral("registry.reg")});
    RegData got;
    ASSERT_EQ(store.queryValue(hkey::LocalMachine, kSection, QStringLiteral("Keep"), got), regstatus::Ok);
    EXPECT_EQ(got.bytes, QByteArray("kept\0", 5));
    EXPECT_EQ(store.queryValue(hkey::LocalMachine, kSection, QStringLiteral("Lost"), got), regstatus::FileNotFound);
    EXPECT_FALSE(store.keyExists(hkey::LocalMachine, QStringLiteral("SOFTWARE\\New")));
    const QStringList notices = store.takeNotices();
    ASSERT_FALSE(notices.isEmpty());
    for (const QString& n : notices)
        EXPECT_TRUE(n.startsWith(QStringLiteral("The settings file %1 could not be saved (").arg(folder.file()))) << n.toStdString();

    ASSERT_EQ(store.setValue(hkey::LocalMachine, kSection, QStringLiteral("After"), data(regtype::Sz, QByteArray("a\0", 2))),
              regstatus::Ok);
    auto reread = folder.open();
    QStringList names;
    reread->valueNames(hkey::LocalMachine, kSection, names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Keep"), QStringLiteral("After")}));
    EXPECT_FALSE(reread->keyExists(hkey::LocalMachine, QStringLiteral("SOFTWARE\\New")));
}

class RegistryFileStoreFailureTest : public RegistryFileStoreTest {
protected:
    void SetUp() override
    {
        store = folder.open();
        ASSERT_EQ(store->createKey(hkey::LocalMachine, kSection), regstatus::Ok);
        ASSERT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral("Keep"), data(regtype::Sz, QByteArray("kept\0", 5))),
                  regstatus::Ok);
        before = readFile(folder.file());
        ASSERT_FALSE(before.isEmpty());
    }
    std::unique_ptr<FileRegistryStore> store;
    QByteArray before;
};

TEST_F(RegistryFileStoreFailureTest, ADiskThatFillsUpMidWriteLosesNothing)
{
    {
        FileSizeLimit limit(before.size() + 100);
        if (!limit.active())
            GTEST_SKIP() << "the size of written files cannot be capped here";
        EXPECT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral("Lost"), data(regtype::Binary, QByteArray(5000, 'x'))),
                  regstatus::WriteFault);
        EXPECT_EQ(store->createKey(hkey::LocalMachine, QStringLiteral("SOFTWARE\\New\\") + QString(250, u'n')),
                  regstatus::WriteFault);
    }
    expectFailedSaveLeftNoTrace(*store, folder, before);
}

TEST_F(RegistryFileStoreFailureTest, AFolderThatRefusesNewFilesLosesNothing)
{
    {
        ImmutableFolder locked(folder.folder());
        if (!locked.active())
            GTEST_SKIP() << "this file system cannot mark a folder immutable";
        EXPECT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral("Lost"), data(regtype::Sz, QByteArray("x\0", 2))),
                  regstatus::WriteFault);
        EXPECT_EQ(store->deleteValue(hkey::LocalMachine, kSection, QStringLiteral("Keep")), regstatus::WriteFault);
    }
    expectFailedSaveLeftNoTrace(*store, folder, before);
}

TEST_F(RegistryFileStoreFailureTest, AStoreThatWouldOutgrowTheReadLimitIsNotWritten)
{
    EXPECT_EQ(store->setValue(hkey::LocalMachine, kSection, QStringLiteral("Lost"),
                              data(regtype::Binary, QByteArray(regedit::MaxFileSize / 3 + 1, 'x'))),
              regstatus::WriteFault);
    expectFailedSaveLeftNoTrace(*store, folder, before);
}

// ---- damaged files ----

struct DamagedCase {
    const char* label;
    QByteArray content;
    QString reason; // as the notice gives it
};

TEST_F(RegistryFileStoreTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    const DamagedCase cases[] = {
        {"no header", QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"),
         QStringLiteral("line 1: it does not begin with \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\"")},
        {"garbage line", QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"ok\"=\"1\"\r\nrubbish\r\n"),
         QStringLiteral("line 5: the line is neither a key, a value nor a comment")},
        {"binary noise", QByteArray("REGEDIT4\r\n\x01\x02\xff\r\n"), QStringLiteral("line 2: the line is neither a key, a value nor a comment")},
        {"cut off inside hex", QByteArray("REGEDIT4\n[HKLM\\A]\n\"b\"=hex:01,\\\n"), QStringLiteral("line 3: the file ends inside hex data")},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.label);
        StoreFolder local;
        ASSERT_TRUE(writeFile(local.file(), c.content));
        auto store = local.open();
        EXPECT_FALSE(store->keyExists(hkey::LocalMachine, QStringLiteral("A")));
        const QStringList files = filesIn(local.folder());
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^registry\\.reg\\.damaged-\\d{8}-\\d{6}$")).match(files[0]).hasMatch())
            << files[0].toStdString();
        const QString aside = QDir(local.folder()).filePath(files[0]);
        EXPECT_EQ(readFile(aside), c.content) << "the damaged file is kept as it was";
        EXPECT_EQ(store->takeNotices(),
                  QStringList{QStringLiteral("The settings file %1 could not be read (%2); it was kept as %3 and Skelmar "
                                             "starts with empty settings.")
                                  .arg(local.file(), c.reason, aside)});
        EXPECT_TRUE(store->takeNotices().isEmpty()) << "a notice is given once";

        ASSERT_EQ(store->createKey(hkey::LocalMachine, kSection), regstatus::Ok);
        EXPECT_EQ(filesIn(local.folder()).size(), 2) << "a fresh store beside the kept one";
        EXPECT_EQ(readFile(aside), c.content);
    }
}

TEST_F(RegistryFileStoreTest, AnOversizedFileIsSetAsideUnread)
{
    QFile big(folder.file());
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(regedit::MaxFileSize + 1)); // sparse: costs no disk
    big.close();
    auto store = folder.open();
    const QStringList notices = store->takeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("could not be read (it is larger than 16 MiB); it was kept as")))
        << notices[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file()));
}

TEST_F(RegistryFileStoreTest, TwoDamagedFilesInOneSecondAreBothKept)
{
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(writeFile(folder.file(), QByteArray("broken ") + QByteArray::number(i)));
        auto store = folder.open();
        store->keyExists(hkey::LocalMachine, kSection);
    }
    const QStringList files = filesIn(folder.folder());
    ASSERT_EQ(files.size(), 2);
    QSet<QByteArray> contents;
    for (const QString& f : files)
        contents.insert(readFile(QDir(folder.folder()).filePath(f)));
    EXPECT_EQ(contents, (QSet<QByteArray>{"broken 0", "broken 1"}));
}

TEST_F(RegistryFileStoreTest, AnEmptyFileIsAnEmptyRegistryNotADamagedOne)
{
    ASSERT_TRUE(writeFile(folder.file(), QByteArray()));
    auto store = folder.open();
    EXPECT_FALSE(store->keyExists(hkey::LocalMachine, kSection));
    EXPECT_TRUE(store->takeNotices().isEmpty());
    EXPECT_EQ(filesIn(folder.folder()), QStringList{QStringLiteral("registry.reg")});
}

TEST_F(RegistryFileStoreTest, AStorePathThatCannotBeReadIsNeverWrittenOver)
{
    ASSERT_TRUE(QDir().mkpath(folder.file()));
    ASSERT_TRUE(writeFile(folder.file() + QStringLiteral("/inside"), "mine"));
    auto store = folder.open();
    EXPECT_EQ(store->createKey(hkey::LocalMachine, kSection), regstatus::WriteFault);
    const QStringList notices = store->takeNotices();
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("The settings file %1 could not be opened (").arg(folder.file())))
        << notices[0].toStdString();
    EXPECT_EQ(readFile(folder.file() + QStringLiteral("/inside")), QByteArray("mine"));
}

// ---- the system's store ----

TEST(RegistrySystemStoreTest, TheSystemStoreIsTheFileInTheHomeItIsGiven)
{
    QTemporaryDir home;
    const std::unique_ptr<RegistryStore> store = createSystemRegistryStore(home.path());
    ASSERT_EQ(store->createKey(hkey::LocalMachine, kSection), regstatus::Ok);
    EXPECT_TRUE(readFile(home.filePath(QStringLiteral("registry.reg"))).startsWith("REGEDIT4\r\n"));
}

} // namespace
