// GTA2 as it really runs off Windows: the tests' 32-bit gta2.exe under Wine, started by the
// launcher, its network window found by title and focused. While the key grab holds the keys
// the game's window never sees them; afterwards it does. Closed, the window is gone for the
// window search, as the hosting controller expects of GTA2's. Each test has an X server of
// its own: the grab takes keys from all of its clients, and Wine's desktop process puts a
// notification area on it.
#include "gta2/Gta2LaunchFixture.h"
#include "platform/linux/ForeignWindowsX11.h"
#include "platform/linux/KeyGrabX11.h"
#include "support/Gta2Standin.h"
#include "support/StandinKeys.h"
#include "support/WinePrefix.h"
#include "support/X11Client.h"
#include "support/XvfbDisplay.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

using namespace launch_test;
using namespace standin_keys;
using gta2_standin::Log;

namespace {

const QList<Tap> kInterrupting = {{"F8", {}}, {"Tab", {"Alt_L"}}, {"Super_L", {}}, {"Super_R", {}}};

class Gta2StandinUnderWine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << "Xvfb could not be started";
        prefix = std::make_unique<WinePrefix>(WinePrefix::Loader::Wine, server.name());
        windows = std::make_unique<X11ForeignWindows>(server.name());
        store = std::make_unique<FileRegistryStore>(prefix->scratch() + QStringLiteral("/registry.reg"));
        log = std::make_unique<Log>(prefix->scratch() + QStringLiteral("/standin.log"));
        QString bootLog;
        ASSERT_TRUE(prefix->boot(bootLog)) << bootLog.toStdString();
        const QString folder = prefix->scratch() + QStringLiteral("/GTA2");
        ASSERT_TRUE(QDir().mkpath(folder));
        gta2_standin::install(folder);

        writeForJoining(*store, QStringLiteral("127.0.0.5"), QStringLiteral("bob"));
        Gta2LaunchSetup setup;
        setup.runner = prefix->runner();
        setup.environment = prefix->environment();
        setup.environment.insert(gta2_standin::kLogVariable, WinePrefix::windowsPath(log->path()));
        setup.environment.insert(gta2_standin::kLifetimeVariable, QStringLiteral("240000"));
        Gta2Launcher launcher(*store, Configuration::ofHome(prefix->scratch()), setup);
        const Outcome outcome = launchAndWait(launcher, folder);
        ASSERT_TRUE(outcome.started) << outcome.message.toStdString();
        ASSERT_TRUE(focusWindow(*windows, *log, server.name()))
            << "GTA2's network window did not come up and take keys; its log says:\n"
            << log->lines().join(u'\n').toStdString();
    }

    QList<int> pressesReaching(const QList<Tap>& taps)
    {
        bool arrived = false;
        const QList<int> presses = standin_keys::pressesReaching(*log, taps, server.name(), &arrived);
        EXPECT_TRUE(arrived) << "the marker key never arrived";
        return presses;
    }

    // Torn down in reverse: Wine's programs end with the prefix, before their server goes.
    XvfbDisplay server;
    std::unique_ptr<WinePrefix> prefix;
    std::unique_ptr<X11ForeignWindows> windows;
    std::unique_ptr<FileRegistryStore> store;
    std::unique_ptr<Log> log;
};

} // namespace

TEST_F(Gta2StandinUnderWine, TheGameSeesTheInterruptingKeysOnlyWhileNotHeld)
{
    const QList<int> free = pressesReaching(kInterrupting);
    for (int vk : {kVkF8, kVkAlt, kVkTab, kVkLeftWindows, kVkRightWindows})
        EXPECT_TRUE(free.contains(vk)) << "key " << vk << " did not reach the game without a grab";

    {
        X11KeyGrab grab(server.name());
        ASSERT_TRUE(grab.grab()) << grab.problem();
        const QList<int> held = pressesReaching(kInterrupting);
        for (int vk : {kVkF8, kVkTab, kVkLeftWindows, kVkRightWindows})
            EXPECT_FALSE(held.contains(vk)) << "key " << vk << " reached the game through the grab";
        EXPECT_TRUE(held.contains(kVkAlt)) << "Alt by itself is the player's";

        grab.release();
        const QList<int> released = pressesReaching({{"F8", {}}, {"Super_L", {}}});
        EXPECT_TRUE(released.contains(kVkF8));
        EXPECT_TRUE(released.contains(kVkLeftWindows));

        ASSERT_TRUE(grab.grab()) << grab.problem();
        EXPECT_FALSE(pressesReaching({{"F8", {}}}).contains(kVkF8));
    }
    // The grabbing object is gone: so is the grab.
    EXPECT_TRUE(pressesReaching({{"F8", {}}}).contains(kVkF8));
}

TEST_F(Gta2StandinUnderWine, TheNetworkWindowClosedByThePlayerIsGone)
{
    const ForeignWindows::Id window = windows->find(QStringLiteral("Network GTA2"), false);
    ASSERT_NE(window, 0u);
    // The close box, as a window manager sends it (to the test's own server).
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", server.name());
    const bool asked = x11client::askToClose(window);
    qputenv("DISPLAY", display);
    ASSERT_TRUE(asked);

    EXPECT_TRUE(QTest::qWaitFor([&] { return windows->find(QStringLiteral("Network GTA2"), false) == 0; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->run(0).contains(QStringLiteral("exit")); }, 30000))
        << log->lines().join(u'\n').toStdString();
}
