// The store file against a real registry: Wine imports what the store wrote, answers
// queries with the values the program meant, and exports them in a form the store reads back.
#include "RegistryTestSupport.h"

#include "settings/cRegistry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace registrytest;

namespace {

// Registry key that every write, query and export in this test uses, under HKLM.
const QString kKey = QStringLiteral("Software\\SkelmarWineCheck");

// Wine's default prefix maps the Unix root to drive Z:.
QString winePath(const QString& unixPath)
{
    // Example: "/tmp/a/registry.reg" becomes "Z:\tmp\a\registry.reg". The argument is copied first
    // because replace() changes the string it is called on.
    return QStringLiteral("Z:") + QString(unixPath).replace(u'/', u'\\');
}

// Runs Wine tools inside one private prefix folder, with an environment built once and passed to
// every process it starts.
class WinePrefix {
public:
    explicit WinePrefix(const QString& folder)
    {
        // Starts from the test's own environment so PATH still finds wine, then points it at the
        // prefix and silences Wine's debug output.
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("WINEPREFIX"), folder);
        env_.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // An empty override value keeps Wine from loading these two DLLs at all.
        env_.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        // Importing needs no display. With one, Wine's desktop process would join the test X
        // server and offer it a notification area, which other tests rely on not being there.
        env_.remove(QStringLiteral("DISPLAY"));
    }
    // Ends the prefix's wineserver, and with it every Wine process of this prefix only.
    ~WinePrefix()
    {
        // Only a prefix that boot() was tried on has a wineserver to end.
        if (booted_)
            run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30000);
    }

    bool boot(QString& output)
    {
        // Set before the run so that a boot which fails or times out still gets its wineserver
        // ended in the destructor.
        booted_ = true;
        // First boot creates the whole prefix, which can take minutes, hence the long timeout.
        return run(QStringLiteral("wineboot"), {QStringLiteral("-i")}, 180000, &output) == 0;
    }

    // Runs Wine's reg tool with the given arguments and returns its exit code, or -1 on a timeout
    // or crash.
    int reg(const QStringList& args, QString* output = nullptr)
    {
        return run(QStringLiteral("wine"), QStringList{QStringLiteral("reg")} + args, 60000, output);
    }

private:
    int run(const QString& program, const QStringList& args, int timeoutMs, QString* output = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        // Merging the two channels lets one readAll() capture both normal output and error text
        // for the failure messages.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // A hung process is killed, waited for briefly, and reported as -1 with whatever it
        // printed so far.
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished(5000);
            if (output)
                *output = QStringLiteral("(timed out) ") + QString::fromLocal8Bit(p.readAll());
            return -1;
        }
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        // A process that ended by a signal counts as -1, so no exit code of 0 is read from it by
        // mistake.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QProcessEnvironment env_;
    bool booted_ = false;
};

// The data column of `reg query KEY /v NAME` for that name, e.g. "REG_DWORD    0xa".
QString queried(WinePrefix& wine, const QString& name)
{
    QString out;
    // An empty name means the key's default value, which reg asks for with /ve instead of /v NAME.
    const QStringList args = name.isEmpty() ? QStringList{QStringLiteral("query"), QStringLiteral("HKLM\\") + kKey, QStringLiteral("/ve")}
                                            : QStringList{QStringLiteral("query"), QStringLiteral("HKLM\\") + kKey, QStringLiteral("/v"), name};
    if (wine.reg(args, &out) != 0)
        return QStringLiteral("<failed> ") + out;
    const QString label = name.isEmpty() ? QStringLiteral("(Default)") : name;
    for (QString line : out.split(u'\n')) {
        line = line.trimmed();
        // reg query separates name, type and data with four spaces. Matching the label plus those
        // spaces keeps "Ping" from matching a longer name such as "PingX".
        if (line.startsWith(label + QStringLiteral("    ")))
            return line.mid(label.size()).trimmed();
    }
    // Marks the result with the raw output, so a failed EXPECT shows what reg printed.
    return QStringLiteral("<no line> ") + out;
}

TEST(RegistryWineTest, WineImportsTheStoreAndItsExportReadsBackTheSame)
{
    // Skipped, not failed, on machines without Wine.
    if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        GTEST_SKIP() << "wine is not on PATH (scripts/deps installs it)";

    StoreFolder folder;
    const QString prefixFolder = folder.folder() + QStringLiteral("/prefix");
    WinePrefix wine(prefixFolder);
    QString bootLog;
    ASSERT_TRUE(wine.boot(bootLog)) << bootLog.toStdString();

    // Written the way the program writes: through the cursor, plus raw kinds it never makes.
    auto store = folder.open();
    cRegistry reg(*store);
    reg.setClassKey(hkey::LocalMachine);
    reg.setSectionKey(kKey);
    const auto write = [&](const QString& name, qint32 type, const Variant& v) {
        reg.setValueKey(name);
        reg.setValueType(type);
        reg.setValue(v);
    };
    write(QStringLiteral("Text"), regtype::Sz, Variant(QStringLiteral("hello \"world\" C:\\x")));
    // A 16-bit number written as Sz must reach Wine as the text "1".
    write(QStringLiteral("Number"), regtype::Sz, Variant::fromInt16(1));
    write(QStringLiteral("Accents"), regtype::Sz, Variant(QStringLiteral(u"café €")));
    // Set as Sz, yet Wine is expected to list it as REG_EXPAND_SZ because it contains a %…%
    // reference.
    write(QStringLiteral("Path"), regtype::Sz, Variant(QStringLiteral("%TEMP%\\x")));
    write(QStringLiteral("Ping"), regtype::Dword, Variant::fromInt32(10));
    // 41 bytes from 01 to 29, followed by two zero bytes.
    write(QStringLiteral("Address"), regtype::Binary, Variant::fromBytes(QByteArray::fromHex("0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20212223242526272829") + QByteArray(2, '\0')));
    write(QString(), regtype::Sz, Variant(QStringLiteral("the default")));
    struct RawValue {
        QString name;
        RegData data;
    };
    // Written straight to the store, bypassing cRegistry, to cover kinds the program never writes
    // itself. "Empty" is a string made only of its terminating zero.
    const QList<RawValue> raw = {
        {QStringLiteral("Multi"), data(regtype::MultiSz, QByteArray("a\0bc\0\0", 6))},
        {QStringLiteral("BigEndian"), data(regtype::DwordBigEndian, bytesOf({0, 0, 1, 2}))},
        {QStringLiteral("None"), data(regtype::None, bytesOf({7}))},
        {QStringLiteral("Qword"), data(11, bytesOf({1, 2, 3, 4, 5, 6, 7, 8}))},
        {QStringLiteral("Empty"), data(regtype::Sz, QByteArray(1, '\0'))},
    };
    for (const RawValue& v : raw)
        ASSERT_EQ(store->setValue(hkey::LocalMachine, kKey, v.name, v.data), regstatus::Ok);
    // A key with no values must still survive the import and the export.
    ASSERT_EQ(store->createKey(hkey::LocalMachine, kKey + QStringLiteral("\\EmptyKey")), regstatus::Ok);
    reg.CreateEXEAssociation(QStringLiteral("C:\\skelmar.exe"), QStringLiteral("SkelmarWineCheck.Game"),
                             QStringLiteral("Game"), QStringLiteral("skwc"));

    QString out;
    ASSERT_EQ(wine.reg({QStringLiteral("import"), winePath(folder.file())}, &out), 0) << out.toStdString();

    EXPECT_EQ(queried(wine, QStringLiteral("Text")), QStringLiteral("REG_SZ    hello \"world\" C:\\x"));
    EXPECT_EQ(queried(wine, QStringLiteral("Number")), QStringLiteral("REG_SZ    1"));
    EXPECT_EQ(queried(wine, QStringLiteral("Path")), QStringLiteral("REG_EXPAND_SZ    %TEMP%\\x"));
    EXPECT_EQ(queried(wine, QStringLiteral("Ping")), QStringLiteral("REG_DWORD    0xa"));
    EXPECT_EQ(queried(wine, QStringLiteral("Address")).toUpper(),
              QStringLiteral("REG_BINARY    0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20212223242526272829"));
    // reg shows the separators inside a multi-string as \0. The final double zero only ends the
    // list.
    EXPECT_EQ(queried(wine, QStringLiteral("Multi")), QStringLiteral("REG_MULTI_SZ    a\\0bc"));
    EXPECT_EQ(queried(wine, QString()), QStringLiteral("REG_SZ    the default"));
    EXPECT_EQ(wine.reg({QStringLiteral("query"), QStringLiteral("HKLM\\") + kKey + QStringLiteral("\\EmptyKey")}, &out), 0)
        << out.toStdString();
    // The association is checked through the file extension's default value under HKCR.
    EXPECT_EQ(wine.reg({QStringLiteral("query"), QStringLiteral("HKCR\\.skwc"), QStringLiteral("/ve")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("SkelmarWineCheck.Game"))) << out.toStdString();

    // Wine's own export is a version 5 file in UTF-16; the store must read it as it is.
    const QString exported = folder.folder() + QStringLiteral("/exported.reg");
    ASSERT_EQ(wine.reg({QStringLiteral("export"), QStringLiteral("HKLM\\") + kKey, winePath(exported),
                        QStringLiteral("/y")},
                       &out),
              0)
        << out.toStdString();
    // Wine exports UTF-16 little-endian with a byte-order mark, not the form the store writes.
    ASSERT_TRUE(readFile(exported).startsWith("\xFF\xFE"));
    FileRegistryStore fromWine(exported);
    QStringList ours;
    QStringList theirs;
    ASSERT_EQ(store->valueNames(hkey::LocalMachine, kKey, ours), regstatus::Ok);
    // The store's notices are printed if it cannot read Wine's file.
    ASSERT_EQ(fromWine.valueNames(hkey::LocalMachine, kKey, theirs), regstatus::Ok) << fromWine.takeNotices().join(u' ').toStdString();
    // Compared as sets because the two files may list the values in different orders.
    EXPECT_EQ(QSet<QString>(theirs.begin(), theirs.end()), QSet<QString>(ours.begin(), ours.end()));
    for (const QString& name : ours) {
        SCOPED_TRACE(name.toStdString());
        RegData mine;
        RegData wines;
        ASSERT_EQ(store->queryValue(hkey::LocalMachine, kKey, name, mine), regstatus::Ok);
        ASSERT_EQ(fromWine.queryValue(hkey::LocalMachine, kKey, name, wines), regstatus::Ok);
        EXPECT_EQ(wines.type, mine.type);
        // Compared as spaced hex strings so that a mismatch shows which byte differs.
        EXPECT_EQ(wines.bytes.toHex(' ').toStdString(), mine.bytes.toHex(' ').toStdString());
    }
    EXPECT_TRUE(fromWine.keyExists(hkey::LocalMachine, kKey + QStringLiteral("\\EmptyKey")));
    // Reading Wine's export must raise no notices at all.
    EXPECT_TRUE(fromWine.takeNotices().isEmpty());
}

} // namespace
