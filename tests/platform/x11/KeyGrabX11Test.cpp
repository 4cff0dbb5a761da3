// The X11 key grab against a real X server: keys typed (through XTest) into a focused window
// of another client do not reach it while the grab holds them, and do again once it lets go.
// Each test has a server of its own: a grab takes keys from every client of its server.
#include "support/XvfbDisplay.h"
#include "X11KeyRecorder.h"
#include "platform/linux/KeyGrabX11.h"
#include "support/X11Keys.h"
#include "support/XvfbDisplay.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

struct Tap {
    QByteArray key;
    QList<QByteArray> modifiers;
};

// What a player might press to leave a full-screen game.
const QList<Tap> kInterrupting = {
    {"F8", {}},     {"F8", {"Shift_L"}}, {"F8", {"Control_L"}}, {"Tab", {"Alt_L"}},
    {"Tab", {"Alt_L", "Shift_L"}}, {"Super_L", {}}, {"Super_R", {}},
};
// All of it arriving, as it does with no grab.
const std::string kAllPresses = "F8 Shift_L F8 Control_L F8 Alt_L Tab Alt_L Shift_L Tab Super_L Super_R";
// With the grab, only the modifiers held around the grabbed keys.
const std::string kModifiersOnly = "Shift_L Control_L Alt_L Alt_L Shift_L";

class X11KeyGrabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << "Xvfb could not be started";
        window = std::make_unique<X11KeyRecorder>(QByteArray::number(getpid()) + " key target", server.name().constData());
        ASSERT_TRUE(window->ready());
        ASSERT_TRUE(window->focus());
    }

    // Types the taps, then a key nothing grabs; the keys an X server delivers arrive in order,
    // so once that marker is there everything before it has arrived or never will. The keys
    // pressed come back in order, separated by blanks.
    std::string pressesReaching(const QList<Tap>& taps)
    {
        for (const Tap& t : taps)
            EXPECT_TRUE(x11keys::tap(t.key, t.modifiers, server.name())) << t.key.constData();
        EXPECT_TRUE(x11keys::tap("a", {}, server.name()));
        QStringList got;
        const bool marked = QTest::qWaitFor(
            [&] {
                got += window->takeKeys();
                return got.contains(QStringLiteral("release a"));
            },
            10000);
        EXPECT_TRUE(marked) << "the marker key never arrived: " << got.join(", ").toStdString();
        QStringList presses;
        for (const QString& k : got) {
            if (k.startsWith(QStringLiteral("press ")) && k != QStringLiteral("press a"))
                presses << k.mid(6);
        }
        return presses.join(u' ').toStdString();
    }

    XvfbDisplay server;
    std::unique_ptr<X11KeyRecorder> window;
};

} // namespace

TEST_F(X11KeyGrabTest, HeldKeysDoNotReachTheFocusedWindowUntilLetGo)
{
    EXPECT_EQ(pressesReaching(kInterrupting), kAllPresses) << "without a grab every key arrives";

    X11KeyGrab grab(server.name());
    ASSERT_TRUE(grab.grab()) << grab.problem();
    EXPECT_TRUE(grab.isGrabbed());
    EXPECT_EQ(grab.problem(), "");
    EXPECT_EQ(pressesReaching(kInterrupting), kModifiersOnly);
    // Tab without Alt and Alt by itself are the player's own.
    EXPECT_EQ(pressesReaching({{"Tab", {}}, {"Alt_L", {}}, {"Tab", {"Control_L"}}}),
              "Tab Alt_L Control_L Tab");
    // Grabbing again while held changes nothing.
    EXPECT_TRUE(grab.grab());
    EXPECT_EQ(pressesReaching({{"Tab", {"Alt_L"}}}), "Alt_L");

    grab.release();
    EXPECT_FALSE(grab.isGrabbed());
    EXPECT_EQ(pressesReaching(kInterrupting), kAllPresses);

    // And once more, let go by the end of the object rather than by release().
    {
        X11KeyGrab again(server.name());
        ASSERT_TRUE(again.grab()) << again.problem();
        EXPECT_EQ(pressesReaching({{"F8", {}}, {"Super_R", {}}}), "");
    }
    EXPECT_EQ(pressesReaching({{"F8", {}}, {"Super_R", {}}}), "F8 Super_R");
}

TEST_F(X11KeyGrabTest, LockKeysDoNotOpenAGapInTheGrab)
{
    X11KeyGrab grab(server.name());
    ASSERT_TRUE(grab.grab()) << grab.problem();
    struct Lock {
        const char* key;
        bool on;
    };
    // NumLock, CapsLock and both: the server adds their modifiers to every key pressed.
    const QList<QList<Lock>> settings = {{{"Num_Lock", true}, {"Caps_Lock", false}},
                                         {{"Num_Lock", false}, {"Caps_Lock", true}},
                                         {{"Num_Lock", true}, {"Caps_Lock", true}}};
    for (const QList<Lock>& setting : settings) {
        SCOPED_TRACE(QStringLiteral("NumLock %1, CapsLock %2").arg(setting[0].on).arg(setting[1].on).toStdString());
        for (const Lock& lock : setting)
            ASSERT_TRUE(x11keys::setLock(lock.key, lock.on, server.name())) << lock.key;
        EXPECT_EQ(pressesReaching(kInterrupting), kModifiersOnly);
    }
}

TEST_F(X11KeyGrabTest, KeysHeldByAnotherProgramAreNamedAndLeftToIt)
{
    X11KeyGrab first(server.name());
    ASSERT_TRUE(first.grab()) << first.problem();

    // A second grabber (another copy of the program, say) gets none of them and says so.
    X11KeyGrab second(server.name());
    EXPECT_FALSE(second.grab());
    EXPECT_FALSE(second.isGrabbed());
    const QString why = QString::fromStdString(second.problem());
    for (const char* key : {"Alt+Tab", "the left Windows key", "the right Windows key", "F8"})
        EXPECT_TRUE(why.contains(QLatin1String(key))) << key << " not named in: " << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("not blocked"))) << why.toStdString();
    EXPECT_EQ(pressesReaching({{"F8", {}}, {"Tab", {"Alt_L"}}}), "Alt_L") << "the first still holds them";

    first.release();
    EXPECT_TRUE(second.grab()) << second.problem();
    EXPECT_EQ(second.problem(), "");
    second.release();

    // A desktop that keeps F8 for itself: the rest is still blocked, and F8 named.
    X11KeyHolder desktop("F8", server.name().constData());
    ASSERT_TRUE(desktop.held());
    X11KeyGrab partly(server.name());
    EXPECT_TRUE(partly.grab());
    const QString partlyWhy = QString::fromStdString(partly.problem());
    EXPECT_TRUE(partlyWhy.contains(QStringLiteral("F8"))) << partlyWhy.toStdString();
    EXPECT_FALSE(partlyWhy.contains(QStringLiteral("Alt+Tab"))) << partlyWhy.toStdString();
    EXPECT_EQ(pressesReaching({{"F8", {}}, {"Tab", {"Alt_L"}}, {"Super_L", {}}}), "Alt_L")
        << "F8 goes to the desktop, the others to nobody";
}

TEST(X11KeyGrabLostServer, TheGrabEndsQuietlyWithTheServer)
{
    XvfbDisplay server;
    ASSERT_TRUE(server.start()) << "Xvfb could not be started";
    X11KeyGrab grab(server.name());
    ASSERT_TRUE(grab.grab()) << grab.problem();

    server.stop();
    // The connection's end is seen when the event loop next reads it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grab.isGrabbed(); }, 10000));
    EXPECT_NE(grab.problem().find("lost"), std::string::npos) << grab.problem();
    EXPECT_FALSE(grab.grab()) << "no server, no grab";
    grab.release();

    ASSERT_TRUE(server.restart()) << "Xvfb could not be started again";
    EXPECT_TRUE(grab.grab()) << grab.problem();
}
