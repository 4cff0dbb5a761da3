// Hosting with GTA2's ports opened on the router: the announcement drops the router mark once
// the router confirmed the ports, and the ports close when hosting ends, at Disconnect and at
// program end.
#include "PlayFixture.h"
#include "ScriptedRouter.h"

#include "play/HostingController.h"
#include "play/RouterPorts.h"

using namespace play_test;

namespace {
// Wires a HostingController to a RouterPorts whose mapper talks to the fixture's ScriptedRouter,
// so a test can inspect the router and change it mid-test.
class HostingWithRouterPorts : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // Every mapper the factory builds gets the same shared router object, so router->mapped()
        // shows what all of them did.
        ports = std::make_unique<RouterPorts>([this] { return std::make_unique<ScriptedMapper>(router); },
                                              [] { return true; });
        host = std::make_unique<HostingController>(*session, *games, windows, *launcher, *keys, gta2,
                                                   [] { return HostIdentity{QStringLiteral("4C"), QStringLiteral("Gabon"), true}; });
        host->setRouterPorts(ports.get());
        QObject::connect(host.get(), &HostingController::chatLine, [this](const QString& t) { said << t; });
        // A short close-check interval lets hosting end soon after the network window goes away.
        host->timerCloseHostedGame->setInterval(20);
    }
    void TearDown() override
    {
        // The host holds a raw pointer to ports (setRouterPorts), so it must go first; otherwise
        // it would briefly point at a destroyed RouterPorts.
        host.reset();
        ports.reset();
        PlayTest::TearDown();
    }

    // Needs logIn() first. Opening the ports runs asynchronously after cmdHost_Click, hence
    // settles(); at the end there is one mapping per GTA2 port.
    void hostWithOpenPorts()
    {
        windows.open = {QStringLiteral("Network GTA2")};
        host->cmdHost_Click();
        ASSERT_TRUE(host->isHosting());
        ASSERT_TRUE(settles([this] { return ports->isOpen(); })) << said.join(u'\n').toStdString();
        ASSERT_EQ(router->mapped(), RouterPorts::gta2Ports().size());
    }

    std::shared_ptr<ScriptedRouter> router = std::make_shared<ScriptedRouter>();
    std::unique_ptr<RouterPorts> ports;
    std::unique_ptr<HostingController> host;
    QStringList said;
};
} // namespace

TEST_F(HostingWithRouterPorts, TheRouterMarkGoesWithTheOpenPortsAndComesBackWithoutThem)
{
    logIn();
    hostWithOpenPorts();
    EXPECT_TRUE(said.last().contains(QStringLiteral("players on the internet reach you at 11.47.0.1"))) << said.last().toStdString();
    EXPECT_EQ(cell(*games, 0, GameListModel::NameColumn), QStringLiteral("me"));
    // A 1 ms timer runs until exactly one tick has announced again, then stops, so sent holds the
    // click's notice followed by that tick's notice.
    host->TimerHost->start(1);
    ASSERT_TRUE(settles([this] { return host->hostTicks() >= 1; }));
    host->TimerHost->stop();
    sync();
    const QStringList sent = sentLines();
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[0], QStringLiteral("NOTICE #lobby :24CR")) << "announced before the router answered";
    EXPECT_EQ(sent[1], QStringLiteral("NOTICE #lobby :24C"));

    // The router goes away: at the next renewal the mark comes back.
    {
        // gone is set under the router's own mutex because the mapper's calls share that state.
        std::lock_guard lock(router->mutex);
        router->gone = true;
    }
    // Forces a renewal now instead of waiting for its interval; with the router gone, the renewal
    // fails and the ports count as closed.
    ports->timerRenewPorts->start(1);
    ASSERT_TRUE(settles([this] { return !ports->isOpen(); }));
    ports->timerRenewPorts->stop();
    EXPECT_EQ(cell(*games, 0, GameListModel::NameColumn), QStringLiteral("me (R)"));
    host->TimerHost->start(1);
    ASSERT_TRUE(settles([this] { return host->hostTicks() >= 2; }));
    host->TimerHost->stop();
    sync();
    // value(0) yields an empty string rather than failing when nothing was sent.
    EXPECT_EQ(sentLines().value(0), QStringLiteral("NOTICE #lobby :24CR"));
}

TEST_F(HostingWithRouterPorts, ThePortsCloseAtDisconnectAndAtProgramEnd)
{
    logIn();
    hostWithOpenPorts();
    // isOpen drops at once, while the router-side deletions finish later, hence settles().
    session->disconnectFromLobby();
    EXPECT_FALSE(ports->isOpen());
    ASSERT_TRUE(settles([this] { return router->mapped() == 0; }));

    logIn();
    hostWithOpenPorts();
    // Stands for program end: the deletions are complete when it returns, so no settles() is
    // needed.
    host->sendCloseNoticeIfHosting();
    EXPECT_EQ(router->mapped(), 0u) << "program end waits for the deletions";
    sync();
    EXPECT_EQ(sentLines().last(), QStringLiteral("NOTICE #lobby :C"));
}

TEST_F(HostingWithRouterPorts, ThePortsCloseWithTheHostedGame)
{
    logIn();
    hostWithOpenPorts();
    // With no title open, the host finds no network window and ends hosting on its close timer.
    windows.open.clear();
    ASSERT_TRUE(settles([this] { return !host->isHosting(); }));
    EXPECT_FALSE(ports->isOpen());
    ASSERT_TRUE(settles([this] { return router->mapped() == 0; }));
}
