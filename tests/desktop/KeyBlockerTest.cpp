// When the game-time key blocker holds the keys: the user's box, the two automatic ticks and
// the setting that allows them, and what it says when the keys cannot be had.
#include "desktop/KeyBlocker.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A key grab that does what the test says and counts what it was asked.
class ScriptedKeyGrab : public KeyGrab {
public:
    bool grab() override
    {
        ++grabCalls;
        if (!held)
            held = blocksSome;
        if (held && !wasHeld)
            ++grabsSet;
        wasHeld = held;
        return held;
    }
    void release() override
    {
        ++releaseCalls;
        held = wasHeld = false;
    }
    bool isGrabbed() const override { return held; }
    std::string problem() const override { return held || grabCalls > 0 ? problemText : std::string(); }
    std::string unavailable() const override { return unavailableText; }

    // Script.
    bool blocksSome = true;
    std::string problemText;
    std::string unavailableText;

    // Record.
    bool held = false;
    bool wasHeld = false;
    int grabCalls = 0;
    int grabsSet = 0; // times the keys went from free to held
    int releaseCalls = 0;
};

struct Blocker {
    explicit Blocker(bool disableKeysSetting = true)
        : setting(disableKeysSetting), blocker(grab, [this] { return setting; }), wanted(&blocker, &KeyBlocker::wantedChanged),
          couldNot(&blocker, &KeyBlocker::couldNotBlock)
    {
    }
    ScriptedKeyGrab grab;
    bool setting;
    KeyBlocker blocker;
    QSignalSpy wanted;
    QSignalSpy couldNot;
};

} // namespace

TEST(KeyBlocker, TheUsersBoxSetsAndLetsGoOfTheKeys)
{
    Blocker b;
    EXPECT_FALSE(b.blocker.isActive());
    EXPECT_EQ(b.grab.grabCalls, 0) << "nothing is held before the box is ticked";

    b.blocker.setWanted(true);
    EXPECT_TRUE(b.blocker.isWanted());
    EXPECT_TRUE(b.blocker.isActive());
    EXPECT_EQ(b.grab.grabsSet, 1);
    ASSERT_EQ(b.wanted.count(), 1);
    EXPECT_TRUE(b.wanted.at(0).at(0).toBool());

    // Ticked again (a click that changes nothing, an automatic tick): still exactly one grab.
    b.blocker.setWanted(true);
    EXPECT_EQ(b.grab.grabsSet, 1);
    EXPECT_EQ(b.wanted.count(), 1);

    b.blocker.setWanted(false);
    EXPECT_FALSE(b.blocker.isActive());
    EXPECT_FALSE(b.grab.held);
    ASSERT_EQ(b.wanted.count(), 2);
    EXPECT_FALSE(b.wanted.at(1).at(0).toBool());

    // Unticking an unticked box lets go of nothing that matters and says nothing.
    b.blocker.setWanted(false);
    EXPECT_EQ(b.wanted.count(), 2);
    EXPECT_TRUE(b.couldNot.isEmpty());
}

TEST(KeyBlocker, TheProgramTicksTheBoxWhenAGameTakesTheScreenIfTheSettingAsks)
{
    struct Case {
        const char* what;
        void (KeyBlocker::*moment)();
        bool setting;
        bool ticked;
    };
    const Case cases[] = {
        {"joined game's window up, setting on", &KeyBlocker::joinedGameWindowFound, true, true},
        {"hosted game's window gone, setting on", &KeyBlocker::hostedGameWindowClosed, true, true},
        {"joined game's window up, setting off", &KeyBlocker::joinedGameWindowFound, false, false},
        {"hosted game's window gone, setting off", &KeyBlocker::hostedGameWindowClosed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Blocker b(c.setting);
        (b.blocker.*c.moment)();
        EXPECT_EQ(b.blocker.isWanted(), c.ticked);
        EXPECT_EQ(b.blocker.isActive(), c.ticked);
        EXPECT_EQ(b.grab.grabsSet, c.ticked ? 1 : 0);
        EXPECT_EQ(b.wanted.count(), c.ticked ? 1 : 0);

        // A second game, or both moments in one session: still one grab, no second signal.
        (b.blocker.*c.moment)();
        b.blocker.joinedGameWindowFound();
        EXPECT_EQ(b.grab.grabsSet, c.ticked ? 1 : 0);
        EXPECT_EQ(b.wanted.count(), c.ticked ? 1 : 0);
    }
}

TEST(KeyBlocker, WhereNoKeyCanBeBlockedTheProgramTicksNothing)
{
    Blocker b(true);
    b.grab.unavailableText = "no X server";
    EXPECT_EQ(b.blocker.unavailable(), QStringLiteral("no X server"));
    b.blocker.joinedGameWindowFound();
    b.blocker.hostedGameWindowClosed();
    EXPECT_FALSE(b.blocker.isWanted()) << "the box is disabled: a tick there could not be taken back";
    EXPECT_EQ(b.grab.grabCalls, 0);
    EXPECT_EQ(b.wanted.count(), 0);
}

TEST(KeyBlocker, TheSettingIsReadAtTheMomentAndTheProgramNeverUnticks)
{
    Blocker b(false);
    b.blocker.joinedGameWindowFound();
    EXPECT_FALSE(b.blocker.isWanted());

    b.setting = true; // changed in the settings dialog meanwhile
    b.blocker.hostedGameWindowClosed();
    EXPECT_TRUE(b.blocker.isActive());

    // Switching the setting off later does not untick the box: the keys stay blocked after
    // the game until the user unticks it.
    b.setting = false;
    b.blocker.joinedGameWindowFound();
    b.blocker.hostedGameWindowClosed();
    EXPECT_TRUE(b.blocker.isActive());
    EXPECT_EQ(b.grab.releaseCalls, 0);

    b.blocker.setWanted(false);
    EXPECT_FALSE(b.blocker.isActive());
}

TEST(KeyBlocker, KeysThatCannotBeHadAreReportedWithTheReason)
{
    Blocker b;
    QSignalSpy problems(&b.blocker, &KeyBlocker::problemChanged);
    b.grab.blocksSome = false;
    b.grab.problemText = "Another program already holds Alt+Tab.";

    b.blocker.setWanted(true);
    EXPECT_TRUE(b.blocker.isWanted()) << "the box stays ticked: it is what the user asked for";
    EXPECT_FALSE(b.blocker.isActive());
    ASSERT_EQ(b.couldNot.count(), 1);
    EXPECT_EQ(b.couldNot.at(0).at(0).toString(), "Another program already holds Alt+Tab.");
    EXPECT_EQ(b.blocker.problem(), "Another program already holds Alt+Tab.");

    // The other program has let go: the next tick (by the program, here) takes the keys.
    b.grab.blocksSome = true;
    b.grab.problemText.clear();
    b.blocker.joinedGameWindowFound();
    EXPECT_TRUE(b.blocker.isActive());
    EXPECT_TRUE(b.blocker.problem().isEmpty());
    EXPECT_EQ(b.couldNot.count(), 1);
    ASSERT_EQ(problems.count(), 2);
    EXPECT_TRUE(problems.at(1).at(0).toString().isEmpty());
}

TEST(KeyBlocker, SomeKeysBlockedStillCountsAndNamesTheRest)
{
    Blocker b;
    b.grab.problemText = "Another program already holds F8, so it is not blocked.";
    b.blocker.setWanted(true);
    EXPECT_TRUE(b.blocker.isActive());
    ASSERT_EQ(b.couldNot.count(), 1);
    EXPECT_EQ(b.blocker.problem(), "Another program already holds F8, so it is not blocked.");

    // The problem belongs to the ticked box: unticking clears it.
    b.blocker.setWanted(false);
    EXPECT_TRUE(b.blocker.problem().isEmpty());
}

TEST(KeyBlocker, TheKeysComeBackWhenTheBlockerEnds)
{
    ScriptedKeyGrab grab;
    {
        KeyBlocker blocker(grab, [] { return true; });
        blocker.setWanted(true);
        ASSERT_TRUE(grab.held);
    }
    EXPECT_FALSE(grab.held);
}
