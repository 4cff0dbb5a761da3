// The key grab against GTA2 as it really runs off Windows: the tests' 32-bit gta2.exe under
// Wine, started by the launcher, its network window found by title and focused. While the
// keys are held the game's window never sees them; afterwards it does. The test has an X
// server of its own: the grab takes keys from all of its clients, and Wine's desktop process
// puts a notification area on it.
#include "games/Gta2LaunchFixture.h"
#include "platform/linux/ForeignWindowsX11.h"
#include "platform/linux/KeyGrabX11.h"
#include "support/Gta2Standin.h"
#include "support/WinePrefix.h"
#include "support/X11Keys.h"
#include "support/XvfbDisplay.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

using namespace launch_test;
using gta2_standin::Log;

namespace {

struct Tap {
    QByteArray key;
    QList<QByteArray> modifiers;
};

// Windows virtual-key codes as the stand-in logs them.
constexpr int kVkTab = 9, kVkAlt = 18, kVkA = 65, kVkLeftWindows = 91, kVkRightWindows = 92, kVkF8 = 119;

class Gta2StandinKeys : public ::testing::Test {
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
        Gta2Launcher launcher(*store, setup);
        const Outcome outcome = launchAndWait(launcher, folder);
        ASSERT_TRUE(outcome.started) << outcome.message.toStdString();

        ForeignWindows::Id window = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (window = windows->find(QStringLiteral("Network GTA2"), false)) != 0; },
                                    120000))
            << "GTA2's network window never came up; the log says: " << log->lines().join(u'\n').toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows->bringToFront(window); }, 10000));
        // Wine takes the focus in its own time; a key that arrives shows it has.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                x11keys::tap("a", {}, server.name());
                return QTest::qWaitFor([&] { return markers() > 0; }, 500);
            },
            30000))
            << log->lines().join(u'\n').toStdString();
    }

    int markers() const
    {
        int n = 0;
        for (const QString& line : Log::keyEvents(log->run(0)))
            n += line == QStringLiteral("keydown %1").arg(kVkA) ? 1 : 0;
        return n;
    }

    // Types the taps, then a key nothing grabs; the game's key presses (virtual-key codes)
    // before that marker arrived come back.
    QList<int> pressesReaching(const QList<Tap>& taps)
    {
        const int before = markers();
        const int eventsBefore = int(Log::keyEvents(log->run(0)).size());
        for (const Tap& t : taps)
            EXPECT_TRUE(x11keys::tap(t.key, t.modifiers, server.name())) << t.key.constData();
        EXPECT_TRUE(x11keys::tap("a", {}, server.name()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return markers() > before; }, 30000)) << "the marker key never arrived";
        QList<int> presses;
        const QStringList events = Log::keyEvents(log->run(0)).mid(eventsBefore);
        for (const QString& e : events) {
            const QString kind = e.section(u' ', 0, 0);
            const int vk = e.section(u' ', 1, 1).toInt();
            if ((kind == u"keydown" || kind == u"syskeydown") && vk != kVkA)
                presses << vk;
        }
        return presses;
    }

    // Torn down in reverse: Wine's programs end with the prefix, before their server goes.
    XvfbDisplay server;
    std::unique_ptr<WinePrefix> prefix;
    std::unique_ptr<X11ForeignWindows> windows;
    std::unique_ptr<FileRegistryStore> store;
    std::unique_ptr<Log> log;
};

const QList<Tap> kInterrupting = {{"F8", {}}, {"Tab", {"Alt_L"}}, {"Super_L", {}}, {"Super_R", {}}};

} // namespace

TEST_F(Gta2StandinKeys, TheGameSeesTheInterruptingKeysOnlyWhileNotHeld)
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
