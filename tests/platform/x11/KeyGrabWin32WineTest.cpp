// The Windows backend of the key grab, the low-level keyboard hook, built for Windows and run
// under Wine beside the tests' gta2.exe: while the hook is set, the game-interrupting keys
// typed into the game's window never reach it and every other key does; release() and the
// end of the hooking process each give the keys back. On an X server of the test's own.
#include "platform/linux/ForeignWindowsX11.h"
#include "support/Gta2Standin.h"
#include "support/KeyhookProbe.h"
#include "support/StandinKeys.h"
#include "support/WinePrefix.h"
#include "support/XvfbDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace standin_keys;
using gta2_standin::Log;

namespace {

class Win32KeyGrabUnderWine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << "Xvfb could not be started";
        prefix = std::make_unique<WinePrefix>(WinePrefix::Loader::Wine, server.name());
        windows = std::make_unique<X11ForeignWindows>(server.name());
        standinLog = std::make_unique<Log>(prefix->scratch() + QStringLiteral("/standin.log"));
        QString bootLog;
        ASSERT_TRUE(prefix->boot(bootLog)) << bootLog.toStdString();
        const QString folder = prefix->scratch() + QStringLiteral("/GTA2");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString game = gta2_standin::install(folder);
        probe = keyhook_probe::install(folder);

        QProcessEnvironment env = prefix->environment();
        env.insert(gta2_standin::kLogVariable, WinePrefix::windowsPath(standinLog->path()));
        QProcess standin;
        standin.setProgram(prefix->runner());
        standin.setArguments({game, QStringLiteral("-n")});
        standin.setWorkingDirectory(folder);
        standin.setProcessEnvironment(env);
        standin.setStandardOutputFile(QProcess::nullDevice());
        standin.setStandardErrorFile(QProcess::nullDevice());
        ASSERT_TRUE(standin.startDetached()) << "wine could not be started"; // ends with the prefix
        ASSERT_TRUE(focusWindow(*windows, *standinLog, server.name()))
            << "the stand-in's window did not come up and take keys; its log says:\n"
            << standinLog->lines().join(u'\n').toStdString();
    }

    void TearDown() override
    {
        if (hook.state() != QProcess::NotRunning) {
            hook.kill();
            hook.waitForFinished(10000);
        }
    }

    // Starts the probe and waits until its hook is set; false with its log when it was not.
    bool startHook(const QString& logPath, const QString& releaseFile, std::string& why)
    {
        QProcessEnvironment env = prefix->environment();
        env.insert(keyhook_probe::kLogVariable, WinePrefix::windowsPath(logPath));
        env.insert(keyhook_probe::kReleaseFileVariable, WinePrefix::windowsPath(releaseFile));
        hook.setProgram(prefix->runner());
        hook.setArguments({probe});
        hook.setProcessEnvironment(env);
        hook.setStandardOutputFile(QProcess::nullDevice());
        hook.setStandardErrorFile(QProcess::nullDevice());
        hook.start();
        const Log log(logPath);
        const bool said = QTest::qWaitFor([&] { return !log.lines().isEmpty(); }, 60000);
        why = log.lines().join(u'\n').toStdString();
        return said && log.lines().first() == u"held";
    }

    QList<int> pressesReaching(const QList<Tap>& taps)
    {
        bool arrived = false;
        const QList<int> presses = standin_keys::pressesReaching(*standinLog, taps, server.name(), &arrived);
        EXPECT_TRUE(arrived) << "the marker key never arrived";
        return presses;
    }

    void expectAllReach(const char* when)
    {
        SCOPED_TRACE(when);
        const QList<int> presses = pressesReaching({{"F8", {}}, {"Tab", {"Alt_L"}}, {"Super_L", {}}, {"Super_R", {}}});
        for (int vk : {kVkF8, kVkTab, kVkLeftWindows, kVkRightWindows})
            EXPECT_TRUE(presses.contains(vk)) << "key " << vk << " did not reach the game";
    }

    // Torn down in reverse: the probe first, then Wine's programs with the prefix, then the server.
    XvfbDisplay server;
    std::unique_ptr<WinePrefix> prefix;
    std::unique_ptr<X11ForeignWindows> windows;
    std::unique_ptr<Log> standinLog;
    QString probe;
    QProcess hook;
};

} // namespace

TEST_F(Win32KeyGrabUnderWine, TheHookKeepsTheInterruptingKeysFromTheGameUntilReleased)
{
    expectAllReach("before the hook");

    const QString hookLog = prefix->scratch() + QStringLiteral("/hook.log");
    const QString releaseFile = prefix->scratch() + QStringLiteral("/release-now");
    std::string why;
    ASSERT_TRUE(startHook(hookLog, releaseFile, why)) << why;

    // F8 with or without Shift and Ctrl, Alt+Tab (with Shift too), both Windows keys: gone,
    // press and release. Alt alone, Tab alone, Alt+C (which hosting sends) and Ctrl pass.
    const QList<int> held = pressesReaching({{"F8", {}},
                                             {"F8", {"Shift_L"}},
                                             {"F8", {"Control_L"}},
                                             {"Tab", {"Alt_L"}},
                                             {"Tab", {"Alt_L", "Shift_L"}},
                                             {"Super_L", {}},
                                             {"Super_R", {}}});
    for (int vk : {kVkF8, kVkTab, kVkLeftWindows, kVkRightWindows})
        EXPECT_FALSE(held.contains(vk)) << "key " << vk << " reached the game through the hook";
    for (int vk : {kVkAlt, kVkShift, kVkControl})
        EXPECT_TRUE(held.contains(vk)) << "modifier " << vk << " was swallowed";
    EXPECT_EQ(pressesReaching({{"Tab", {}}, {"c", {"Alt_L"}}}), QList<int>({kVkTab, kVkAlt, kVkC}));
    const QStringList released = Log::keyEvents(standinLog->run(0)).filter(QStringLiteral("keyup 119"));
    EXPECT_EQ(released.size(), 1) << "only the release of the F8 typed before the hook arrived";

    QFile signal(releaseFile);
    ASSERT_TRUE(signal.open(QIODevice::WriteOnly));
    signal.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log(hookLog).lines().contains(QStringLiteral("released")); }, 30000))
        << Log(hookLog).lines().join(u'\n').toStdString();
    expectAllReach("after release()");
}

TEST_F(Win32KeyGrabUnderWine, TheKeysComeBackWhenTheHookingProgramEnds)
{
    std::string why;
    ASSERT_TRUE(startHook(prefix->scratch() + QStringLiteral("/hook.log"), prefix->scratch() + QStringLiteral("/never"), why))
        << why;
    EXPECT_FALSE(pressesReaching({{"F8", {}}}).contains(kVkF8));

    // Killed without a word, as a crash would end it: Windows (here Wine) drops its hook.
    hook.kill();
    ASSERT_TRUE(hook.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressesReaching({{"F8", {}}}).contains(kVkF8); }, 30000));
}
