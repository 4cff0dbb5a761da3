// Hosting: GTA2 started (or its open network window used), the announcements and their end,
// the user's own row, and the close notice when the network window goes.
#include "PlayFixture.h"

#include "play/HostingController.h"

using namespace play_test;

namespace {
// A fixture that makes a HostingController over the base fixture's session, game list, fake
// windows, launcher and key blocker. It collects the controller's chat lines in said and shortens
// the find-window and close-game timers to 20 ms, so waits stay short.
class Hosting : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        makeHost();
    }
    void makeHost()
    {
        host = std::make_unique<HostingController>(*session, *games, windows, *launcher, *keys, gta2,
                                                   [this] { return identity; });
        QObject::connect(host.get(), &HostingController::chatLine, [this](const QString& t) { said << t; });
        host->timerFindHostWindow->setInterval(20);
        host->timerCloseHostedGame->setInterval(20);
    }
    void TearDown() override
    {
        // The controller goes first, since it holds references into the base fixture's objects.
        host.reset();
        PlayTest::TearDown();
    }

    // Presses Host and waits until the game is announced.
    void hostAndWaitForAnnouncement()
    {
        host->cmdHost_Click();
        ASSERT_TRUE(settles([this] { return host->isHosting(); }, 20000)) << said.join(u'\n').toStdString();
    }

    HostIdentity identity{QStringLiteral("4C"), QStringLiteral("Gabon"), false};
    std::unique_ptr<HostingController> host;
    QStringList said;
};
} // namespace

TEST_F(Hosting, StartsGtaAnnouncesPressesAltCAndClosesWithTheNetworkWindow)
{
    logIn();
    hostAndWaitForAnnouncement();
    EXPECT_EQ(gta2.forgotten, 1);
    EXPECT_EQ(gta2.writtenAddresses, QStringList{QString()});
    EXPECT_TRUE(settles([this] { return gameStarted(); })) << runnerCalls().join(u'\n').toStdString();
    sync();
    EXPECT_EQ(sentLines(), QStringList{QStringLiteral("NOTICE #lobby :24C")});
    ASSERT_EQ(games->rowCount(), 1);
    EXPECT_EQ(cell(*games, 0, GameListModel::NameColumn), QStringLiteral("me"));
    EXPECT_EQ(cell(*games, 0, GameListModel::VersionColumn), QStringLiteral("10.5"));
    EXPECT_EQ(cell(*games, 0, GameListModel::CountryColumn), QStringLiteral("Gabon"));
    EXPECT_TRUE(host->timerFindHostWindow->isActive());
    EXPECT_TRUE(host->TimerHost->isActive());

    // A title in another language still counts as the network window. Alt+C is pressed once on it,
    // the search timer stops and the close watch starts.
    windows.open = {QStringLiteral("Rete GTA2")};
    ASSERT_TRUE(settles([this] { return !windows.altC.isEmpty(); }));
    EXPECT_EQ(windows.altC, QList<ForeignWindows::Id>{100});
    EXPECT_FALSE(host->timerFindHostWindow->isActive());
    EXPECT_TRUE(host->timerCloseHostedGame->isActive());
    // The key blocker is not grabbing while the network window is open.
    EXPECT_FALSE(grab.grabbed);

    // Closing the window ends hosting: a close notice goes out, the user's row leaves the list,
    // both timers stop, and the blocker grabs now that the game runs.
    windows.open.clear();
    ASSERT_TRUE(settles([this] { return !host->isHosting(); }));
    sync();
    EXPECT_EQ(sentLines(), QStringList{QStringLiteral("NOTICE #lobby :C")});
    EXPECT_EQ(games->rowCount(), 0);
    EXPECT_FALSE(host->TimerHost->isActive());
    EXPECT_FALSE(host->timerCloseHostedGame->isActive());
    // The game runs now: with "DisableKeys" set, its interrupting keys are taken.
    EXPECT_TRUE(grab.grabbed);
    EXPECT_TRUE(keys->isWanted());
}

TEST_F(Hosting, AnOpenNetworkWindowIsUsedWithoutStartingAnotherGta)
{
    logIn();
    // Changed after the controller exists, which works because of the identity lambda in
    // makeHost().
    identity = {QStringLiteral("FFFFFFFF"), QString(), true};
    disableKeysSetting = false;
    windows.open = {QStringLiteral("Netzwerk GTA2")};
    // With the window already open, hosting starts within this call: no game is started and the
    // search timer never runs.
    host->cmdHost_Click();
    EXPECT_TRUE(host->isHosting());
    EXPECT_EQ(windows.altC, QList<ForeignWindows::Id>{100});
    EXPECT_TRUE(host->timerCloseHostedGame->isActive());
    EXPECT_FALSE(host->timerFindHostWindow->isActive());
    sync();
    // A stored "no country" travels as none; behind a router the body ends in R.
    EXPECT_EQ(sentLines(), QStringList{QStringLiteral("NOTICE #lobby :2R")});
    EXPECT_EQ(cell(*games, 0, GameListModel::NameColumn), QStringLiteral("me (R)"));

    windows.open.clear();
    ASSERT_TRUE(settles([this] { return !host->isHosting(); }));
    EXPECT_FALSE(gameStarted());
    EXPECT_FALSE(grab.grabbed) << "the setting does not ask for the key blocker";
}

TEST_F(Hosting, AnnouncementsRepeatFifteenTimesAcrossHostingPeriods)
{
    logIn();
    windows.open = {QStringLiteral("Network GTA2")};
    // At 5 ms the test stops after five ticks: with the notice sent on Host that makes six.
    host->TimerHost->setInterval(5);
    host->cmdHost_Click();
    ASSERT_TRUE(settles([this] { return host->hostTicks() == 5; }));
    host->TimerHost->stop();
    windows.open.clear();
    ASSERT_TRUE(settles([this] { return !host->isHosting(); }));
    sync();
    EXPECT_EQ(sentLines().count(QStringLiteral("NOTICE #lobby :24C")), 6); // the first and five more

    // The count goes on where it stopped: this period ends after ten more.
    windows.open = {QStringLiteral("Network GTA2")};
    host->cmdHost_Click();
    // The tick count carries over, so TimerHost stops by itself after ten more ticks, fifteen
    // across both periods; the expiry line is said once and the count resets to 0.
    ASSERT_TRUE(settles([this] { return !host->TimerHost->isActive(); }));
    sync();
    EXPECT_EQ(sentLines().count(QStringLiteral("NOTICE #lobby :24C")), 11);
    EXPECT_EQ(said.count(QStringLiteral(
                  "Hosting time expired.  If you want to host again, close GTA2 and click the host button.")),
              1);
    EXPECT_EQ(host->hostTicks(), 0);
    EXPECT_TRUE(host->isHosting()) << "hosting lasts as long as the network window";
}

TEST_F(Hosting, NothingIsAnnouncedOrCountedWithoutALobbyConnection)
{
    // No logIn(): TimerHost still fires at least three times, but hostTicks() stays 0, so nothing
    // is counted without a lobby connection.
    windows.open = {QStringLiteral("Network GTA2")};
    host->TimerHost->setInterval(5);
    host->cmdHost_Click();
    QSignalSpy ticks(host->TimerHost, &QTimer::timeout);
    ASSERT_TRUE(settles([&] { return ticks.count() >= 3; }));
    EXPECT_EQ(host->hostTicks(), 0);
}

TEST_F(Hosting, AFailedStartAnnouncesNothingAndGivesTheControlsBack)
{
    logIn();
    // writeRunner(false) makes the game start fail. The launch error is the first chat line,
    // nothing is announced and no row appears. The last enabled signals give back the host button
    // and the folder controls.
    writeRunner(false);
    QSignalSpy hostButton(host.get(), &HostingController::hostButtonEnabled);
    QSignalSpy folderControls(host.get(), &HostingController::folderControlsEnabled);
    host->cmdHost_Click();
    ASSERT_TRUE(settles([this] { return said.size() >= 2; }, 20000));
    EXPECT_EQ(said.first(), QStringLiteral("Unable to launch GTA2.  You may need to update DirectX."));
    EXPECT_FALSE(host->isHosting());
    EXPECT_FALSE(gameStarted());
    sync();
    for (const QString& line : sentLines())
        EXPECT_FALSE(line.startsWith(QLatin1String("NOTICE #lobby"))) << line.toStdString();
    EXPECT_EQ(games->rowCount(), 0);
    ASSERT_FALSE(hostButton.isEmpty());
    EXPECT_TRUE(hostButton.last().at(0).toBool());
    EXPECT_TRUE(folderControls.last().at(0).toBool());
}

TEST_F(Hosting, ANetworkWindowThatNeverComesEndsTheHosting)
{
    logIn();
    // The 200 ms limit runs out with no window: the hosting ends with a chat line containing "did
    // not appear" and a close notice after the opening one.
    host->setFindWindowLimitMs(200);
    hostAndWaitForAnnouncement();
    ASSERT_TRUE(settles([this] { return !host->isHosting(); }));
    EXPECT_TRUE(said.last().contains(QStringLiteral("did not appear"))) << said.join(u'\n').toStdString();
    sync();
    EXPECT_EQ(sentLines(), (QStringList{QStringLiteral("NOTICE #lobby :24C"), QStringLiteral("NOTICE #lobby :C")}));
    EXPECT_EQ(games->rowCount(), 0);
    EXPECT_FALSE(host->timerFindHostWindow->isActive());
}

TEST_F(Hosting, ShutdownTellsTheLobbyOnlyWhileHosting)
{
    logIn();
    // Before hosting this sends nothing; the second call, while hosting, sends the close notice
    // after the opening one.
    host->sendCloseNoticeIfHosting();
    windows.open = {QStringLiteral("Network GTA2")};
    host->cmdHost_Click();
    host->sendCloseNoticeIfHosting();
    sync();
    EXPECT_EQ(sentLines(), (QStringList{QStringLiteral("NOTICE #lobby :24C"), QStringLiteral("NOTICE #lobby :C")}));
}

TEST_F(Hosting, ALostConnectionPausesTheAnnouncementsUntilTheNextLogin)
{
    struct Case {
        const char* name;
        bool windowStaysOpen;
        bool userDisconnects;
        QStringList sentAfterLogin; // besides the login's own lines
        int ticksAfter;
        bool hostingAfter;
    };
    // Each case reaches two counted ticks and then loses the connection. On the next login, an
    // open window is announced at once and counted to 3, and a vanished window gets a close notice
    // that ends the hosting. After the user's own Disconnect nothing resumes, though hosting stays
    // on.
    const Case cases[] = {
        {"window open: announced at once, counted on", true, false, {"NOTICE #lobby :24C"}, 3, true},
        {"window gone meanwhile: the game is closed", false, false, {"NOTICE #lobby :C"}, 2, false},
        {"the user's Disconnect: nothing resumes", true, true, {}, 2, true},
    };
    for (const Case& c : cases) {
        // A fresh controller for each case replaces the last one, and the case logs in again.
        makeHost();
        logIn();
        windows.open = {QStringLiteral("Network GTA2")};
        host->TimerHost->setInterval(5);
        host->cmdHost_Click();
        ASSERT_TRUE(settles([this] { return host->hostTicks() == 2; })) << c.name;
        // The interval goes back to the long one, so any tick counted afterwards comes from the
        // login, not from the timer.
        host->TimerHost->setInterval(HostingController::AnnounceIntervalMs); // no more ticks of their own
        if (c.userDisconnects) {
            session->disconnectFromLobby();
        } else {
            QSignalSpy disconnected(session.get(), &LobbySession::disconnected);
            peer->disconnectFromHost(); // the server went away
            ASSERT_TRUE(disconnected.wait(5000)) << c.name;
        }
        EXPECT_FALSE(host->TimerHost->isActive()) << c.name;
        if (!c.windowStaysOpen)
            windows.open.clear();

        // Logged in again (as logIn() does, keeping what was sent on the way).
        connectSession();
        serverSays({QStringLiteral(":irc.test 001 me :hi"), QStringLiteral(":irc.test 376 me :end"),
                    QStringLiteral(":irc.test 353 me = #lobby :me bob"), QStringLiteral(":irc.test 366 me #lobby :end")});
        sync();
        QStringList sent = sentLines();
        sent.removeAll(QStringLiteral("MODE me -x"));
        sent.removeAll(QStringLiteral("JOIN #lobby abc"));
        EXPECT_EQ(sent, c.sentAfterLogin) << c.name;
        EXPECT_EQ(host->hostTicks(), c.ticksAfter) << c.name;
        EXPECT_EQ(host->isHosting(), c.hostingAfter) << c.name;
        // The timer runs again only when hosting goes on and the disconnect was not the user's.
        EXPECT_EQ(host->TimerHost->isActive(), c.hostingAfter && !c.userDisconnects) << c.name;
    }
}
