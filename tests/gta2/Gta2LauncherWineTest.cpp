// The launcher with real Wine and the tests' 32-bit gta2.exe: what the program's store holds
// is what the game reads from its registry when it starts, byte for byte.
#include "Gta2LaunchFixture.h"
#include "gta2/DirectPlayAddress.h"
#include "support/Gta2Standin.h"
#include "support/WinePrefix.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace launch_test;
using gta2_standin::Log;

namespace {

QByteArray hex(const char* digits) { return QByteArray::fromHex(QByteArray(digits).replace(' ', "")); }

std::string hexOf(const std::optional<QByteArray>& bytes)
{
    return bytes ? bytes->toHex(' ').toStdString() : std::string("<missing>");
}

// A prefix, a GTA2 folder holding the stand-in, and the player's store.
class WineLaunch {
public:
    explicit WineLaunch(WinePrefix::Loader loader, const QString& gta2Folder) : prefix(loader), folder(gta2Folder) {}

    // False (with what went wrong) when the prefix or the folder cannot be set up.
    bool prepare(std::string& why)
    {
        QString bootLog;
        if (!prefix.boot(bootLog)) {
            why = "wineboot failed: " + bootLog.toStdString();
            return false;
        }
        if (!QDir().mkpath(folder)) {
            why = "cannot make " + folder.toStdString();
            return false;
        }
        gta2_standin::install(folder);
        return true;
    }

    // The setup names the runner; the configuration is an empty one of the scratch folder.
    Configuration configuration() const { return Configuration::ofHome(prefix.scratch()); }

    Gta2LaunchSetup setup() const
    {
        Gta2LaunchSetup s;
        s.runner = prefix.runner();
        s.environment = prefix.environment();
        s.environment.insert(gta2_standin::kLogVariable, WinePrefix::windowsPath(log.path()));
        s.environment.insert(gta2_standin::kLifetimeVariable, QStringLiteral("120000"));
        return s;
    }

    // The lines of the n-th start, once the stand-in has written all it read at start.
    QStringList waitForRun(int n) const
    {
        QStringList run;
        // On time-out the caller finds what is missing in what came.
        [[maybe_unused]] const bool complete = QTest::qWaitFor(
            [&] {
                run = log.run(n);
                return Log::windowShown(run) || run.contains(QStringLiteral("exit"));
            },
            120000);
        return run;
    }

    WinePrefix prefix;
    QString folder;
    FileRegistryStore store{prefix.scratch() + QStringLiteral("/registry.reg")};
    Log log{prefix.scratch() + QStringLiteral("/standin.log")};
};

} // namespace

TEST(Gta2LauncherWine, TheGameReadsTheHostAddressFromThe32BitViewOfWinesRegistry)
{
    // The 64-bit loader's `reg` writes the 64-bit view unless told otherwise, which a 32-bit
    // gta2.exe never reads: only a /reg:32 import reaches it. Blanks in the folder, too.
    WineLaunch wine(WinePrefix::Loader::Wine64, QString());
    wine.folder = wine.prefix.scratch() + QStringLiteral("/Program Files/GTA2 with blanks");
    std::string why;
    ASSERT_TRUE(wine.prepare(why)) << why;

    const QString address = QStringLiteral("127.0.0.5");
    writeForJoining(wine.store, address, QStringLiteral("bob"));
    Gta2Launcher launcher(wine.store, wine.configuration(), wine.setup());
    const Outcome outcome = launchAndWait(launcher, wine.folder);
    ASSERT_TRUE(outcome.started) << outcome.message.toStdString();

    const QStringList run = wine.waitForRun(0);
    ASSERT_FALSE(run.isEmpty()) << "the stand-in never wrote its log";
    ASSERT_FALSE(run.join(u'\n').contains(QStringLiteral("key-missing"))) << run.join(u'\n').toStdString();
    EXPECT_EQ(Log::arguments(run), QStringList({QStringLiteral("-n")}));
    EXPECT_EQ(Log::workingFolder(run), WinePrefix::windowsPath(wine.folder));

    // Byte for byte as the program computes them...
    const QByteArray text = utf16WithNul(address);
    const QByteArray connection = directPlayAddress(address);
    EXPECT_EQ(hexOf(Log::valueBytes(run, QStringLiteral("TCPIPAddrStringd"))), hexOf(text));
    EXPECT_EQ(hexOf(Log::valueBytes(run, QStringLiteral("UseConnectiond"))), hexOf(connection));
    // ...and as DirectPlay lays them out: UTF-16LE host text with its NUL, then the address
    // of total size, TCP/IP service provider and host, 82 + 2 * 9 bytes.
    EXPECT_EQ(hexOf(Log::valueBytes(run, QStringLiteral("TCPIPAddrStringd"))),
              hexOf(hex("31 00 32 00 37 00 2E 00 30 00 2E 00 30 00 2E 00 35 00 00 00")));
    EXPECT_EQ(hexOf(Log::valueBytes(run, QStringLiteral("UseConnectiond"))),
              hexOf(hex("60 F5 18 13 2C 91 D0 11 9D AA 00 A0 C9 0A 43 CB" // DPAID_TotalSize
                        "04 00 00 00 64 00 00 00"                         // 4 bytes: 100
                        "C0 16 D9 07 AF E0 CF 11 9C 4E 00 A0 C9 05 42 5E" // DPAID_ServiceProvider
                        "10 00 00 00"                                     // 16 bytes:
                        "E0 5E E9 36 77 85 CF 11 96 0C 00 80 C7 53 4E 82" // DPSPGUID_TCPIP
                        "A0 32 32 E6 BF 9D D0 11 9C C1 00 A0 C9 05 42 5E" // DPAID_INetW
                        "14 00 00 00"                                     // 20 bytes:
                        "31 00 32 00 37 00 2E 00 30 00 2E 00 30 00 2E 00 35 00 00 00")));
    EXPECT_EQ(Log::valueType(run, QStringLiteral("UseConnectiond")), regtype::Binary);
    EXPECT_EQ(hexOf(Log::valueBytes(run, QStringLiteral("UseConnections"))), hexOf(hex("64 00 00 00")));
    EXPECT_EQ(hexOf(Log::valueBytes(run, QStringLiteral("TCPIPAddrStrings"))), hexOf(hex("14 00 00 00")));
    EXPECT_EQ(Log::valueType(run, QStringLiteral("UseConnections")), regtype::Dword);
    EXPECT_EQ(hexOf(Log::valueBytes(run, QStringLiteral("PlayerName"))), hexOf(QByteArray("bob", 4)));
    EXPECT_EQ(Log::valueType(run, QStringLiteral("PlayerName")), regtype::Sz);
}

TEST(Gta2LauncherWine, HostingAfterAJoinOpensGta2WithoutTheOldAddress)
{
    WineLaunch wine(WinePrefix::Loader::Wine, QString());
    wine.folder = wine.prefix.scratch() + QStringLiteral("/gta2");
    std::string why;
    ASSERT_TRUE(wine.prepare(why)) << why;
    Gta2Launcher launcher(wine.store, wine.configuration(), wine.setup());

    writeForJoining(wine.store, QStringLiteral("10.0.0.1"), QStringLiteral("bob"));
    ASSERT_TRUE(launchAndWait(launcher, wine.folder).started);
    const QStringList joined = wine.waitForRun(0);
    EXPECT_EQ(hexOf(Log::valueBytes(joined, QStringLiteral("TCPIPAddrStringd"))),
              hexOf(hex("31 00 30 00 2E 00 30 00 2E 00 30 00 2E 00 31 00 00 00")));
    EXPECT_EQ(Log::valueBytes(joined, QStringLiteral("UseConnectiond")).value_or(QByteArray()).size(), 98);

    writeForHosting(wine.store, QStringLiteral("alice"));
    ASSERT_TRUE(launchAndWait(launcher, wine.folder).started);
    const QStringList hosted = wine.waitForRun(1);
    ASSERT_FALSE(hosted.isEmpty()) << "the second start wrote nothing";
    EXPECT_FALSE(Log::valueBytes(hosted, QStringLiteral("TCPIPAddrStringd")).has_value());
    EXPECT_FALSE(Log::valueBytes(hosted, QStringLiteral("TCPIPAddrStrings")).has_value());
    EXPECT_EQ(hexOf(Log::valueBytes(hosted, QStringLiteral("PlayerName"))), hexOf(QByteArray("alice", 6)));
    EXPECT_EQ(Log::arguments(hosted), QStringList({QStringLiteral("-n")}));
}
