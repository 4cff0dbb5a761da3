// The in-LAN half of the home router tests (HomeRouterTest.cpp builds the lab and starts these
// inside its LAN): the program's side of opening GTA2's ports, against miniupnpd.
#include "HomeRouterLab.h"
#include "LabPeer.h"
#include "PlayFixture.h"

#include "play/HostingController.h"
#include "play/RouterPorts.h"
#include "play/RouterPortsText.h"
#include "support/NetNamespace.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>
#include <cerrno>
#include <set>
#include <thread>

using namespace play_test;

namespace {

constexpr int kRouterAnswerMs = 30000;

bool ready(const std::future<PeerAttempt>& f)
{
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// What the router lists as this program's mappings to this machine.
std::set<PortRequest> ourMappingsOnTheRouter()
{
    std::unique_ptr<PortMapper> mapper = createSystemPortMapper();
    std::set<PortRequest> ours;
    if (!mapper || mapper->discover(RouterPorts::DiscoverMs) != RouterDiscovery::Connected) {
        ADD_FAILURE() << "the router did not answer the test's own search";
        return ours;
    }
    std::vector<PortMapping> listed;
    EXPECT_TRUE(mapper->listMappings(listed, 1000).ok());
    for (const PortMapping& m : listed) {
        if (m.description != RouterMappingDescription)
            continue;
        EXPECT_EQ(m.internalClient, HomeRouterLab::LanAddress.toStdString());
        EXPECT_EQ(m.internalPort, m.externalPort);
        EXPECT_GT(m.leaseSeconds, 0u);
        EXPECT_LE(m.leaseSeconds, RouterPorts::LeaseSeconds);
        ours.insert({m.protocol, m.externalPort});
    }
    return ours;
}

std::set<PortRequest> gta2PortSet()
{
    const std::vector<PortRequest> ports = RouterPorts::gta2Ports();
    return {ports.begin(), ports.end()};
}

// The ports are mapped to this machine, a peer on the internet reaches a listener here through
// the router's address on TCP 47624 and UDP 2350, and once the mappings are deleted the router
// refuses it and lists none of them.
class PortsOpenToTheInternetAndCloseAgain : public ::testing::Test {
    void TestBody() override
    {
        const QString wan = HomeRouterLab::fromLab("SKELMAR_LAB_WAN_NS");
        QTcpServer tcp;
        QUdpSocket udp;
        ASSERT_TRUE(tcp.listen(QHostAddress::AnyIPv4, 47624)) << tcp.errorString().toStdString();
        ASSERT_TRUE(udp.bind(QHostAddress::AnyIPv4, 2350)) << udp.errorString().toStdString();

        RouterPorts ports(createSystemPortMapper, [] { return true; });
        QStringList said;
        QObject::connect(&ports, &RouterPorts::chatLine, [&](const QString& t) { said << t; });
        QSignalSpy opened(&ports, &RouterPorts::openingDone);
        ports.open();
        ASSERT_TRUE(opened.wait(kRouterAnswerMs));
        ASSERT_TRUE(ports.isOpen()) << said.join(u'\n').toStdString();
        EXPECT_EQ(ports.externalAddress(), HomeRouterLab::RouterWanAddress);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(HomeRouterLab::RouterWanAddress)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(HomeRouterLab::LanAddress)) << said[0].toStdString();
        EXPECT_EQ(ourMappingsOnTheRouter(), gta2PortSet());

        auto tcpPeer = tcpFromInternet(wan, HomeRouterLab::RouterWanAddress, 47624, "join");
        ASSERT_TRUE(settles([&] { return tcp.hasPendingConnections(); }, 10000));
        QTcpSocket* accepted = tcp.nextPendingConnection();
        ASSERT_TRUE(accepted);
        // The game sees the peer as it is, not as the router.
        EXPECT_EQ(accepted->peerAddress().toString(), HomeRouterLab::RouterWanAddress.section(u'.', 0, 2) + QStringLiteral(".2"));
        ASSERT_TRUE(settles([&] { return accepted->bytesAvailable() >= 4; }));
        EXPECT_EQ(accepted->readAll(), QByteArray("join"));
        accepted->close();
        ASSERT_TRUE(settles([&] { return ready(tcpPeer); }, 10000));
        const PeerAttempt tcpAttempt = tcpPeer.get();
        EXPECT_TRUE(tcpAttempt.reached) << tcpAttempt.error << tcpAttempt.why.toStdString();

        auto udpPeer = udpFromInternet(wan, HomeRouterLab::RouterWanAddress, 2350, "game");
        ASSERT_TRUE(settles([&] { return udp.hasPendingDatagrams(); }, 10000));
        EXPECT_EQ(udp.receiveDatagram().data(), QByteArray("game"));
        ASSERT_TRUE(settles([&] { return ready(udpPeer); }, 10000));
        EXPECT_TRUE(udpPeer.get().reached);

        QSignalSpy closed(&ports, &RouterPorts::closingDone);
        QSignalSpy openChanged(&ports, &RouterPorts::openChanged);
        ports.close();
        EXPECT_FALSE(ports.isOpen());
        ASSERT_EQ(openChanged.size(), 1);
        ASSERT_TRUE(closed.wait(kRouterAnswerMs));
        EXPECT_EQ(said.size(), 1) << "a clean close says nothing: " << said.join(u'\n').toStdString();

        auto refusedTcp = tcpFromInternet(wan, HomeRouterLab::RouterWanAddress, 47624, "join");
        auto refusedUdp = udpFromInternet(wan, HomeRouterLab::RouterWanAddress, 2350, "game");
        ASSERT_TRUE(settles([&] { return ready(refusedTcp) && ready(refusedUdp); }, 15000));
        EXPECT_EQ(refusedTcp.get().error, ECONNREFUSED);
        EXPECT_EQ(refusedUdp.get().error, ECONNREFUSED);
        EXPECT_FALSE(tcp.hasPendingConnections());
        EXPECT_TRUE(ourMappingsOnTheRouter().empty());
    }
};
const bool portsOpen = HomeRouterLab::registerInLan<PortsOpenToTheInternetAndCloseAgain>("PortsOpenToTheInternetAndCloseAgain");

// A host behind the router announces its game with the router mark until the router has opened
// the ports, and without it from the next announcement on; its own row loses " (R)" at once.
class HostingAnnouncesWithoutTheRouterMark : public PlayTest {
protected:
    void TestBody() override
    {
        RouterPorts ports(createSystemPortMapper, [] { return true; });
        HostingController host(*session, *games, windows, *launcher, *keys, gta2, [] {
            return HostIdentity{QStringLiteral("4C"), QStringLiteral("Gabon"), true};
        });
        host.setRouterPorts(&ports);
        QStringList said;
        QObject::connect(&host, &HostingController::chatLine, [&](const QString& t) { said << t; });
        host.timerCloseHostedGame->setInterval(20);
        logIn();
        windows.open = {QStringLiteral("Network GTA2")};
        QSignalSpy opened(&ports, &RouterPorts::openingDone);
        host.cmdHost_Click();
        ASSERT_TRUE(host.isHosting());
        sync();
        EXPECT_EQ(sentLines(), QStringList{QStringLiteral("NOTICE #lobby :24CR")});
        EXPECT_EQ(cell(*games, 0, GameListModel::NameColumn), QStringLiteral("me (R)"));

        ASSERT_TRUE(opened.wait(kRouterAnswerMs));
        ASSERT_TRUE(ports.isOpen()) << said.join(u'\n').toStdString();
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.last().contains(HomeRouterLab::RouterWanAddress)) << said.last().toStdString();
        EXPECT_EQ(cell(*games, 0, GameListModel::NameColumn), QStringLiteral("me"));
        host.TimerHost->start(1);
        ASSERT_TRUE(settles([&] { return host.hostTicks() >= 1; }));
        host.TimerHost->stop();
        sync();
        EXPECT_EQ(sentLines().value(0), QStringLiteral("NOTICE #lobby :24C"));

        // The network window closes: the game ends, and so do the mappings.
        QSignalSpy closed(&ports, &RouterPorts::closingDone);
        windows.open.clear();
        ASSERT_TRUE(settles([&] { return !host.isHosting(); }));
        EXPECT_FALSE(ports.isOpen());
        ASSERT_TRUE(closed.wait(kRouterAnswerMs));
        EXPECT_TRUE(ourMappingsOnTheRouter().empty());
    }
};
const bool hosting = HomeRouterLab::registerInLan<HostingAnnouncesWithoutTheRouterMark>("HostingAnnouncesWithoutTheRouterMark");

// No UPnP router on the LAN: after the search the chat says so and what to do, the game stays
// hosted (with the router mark), and the window's event loop kept running all the while.
class NoRouterAnswers : public PlayTest {
protected:
    void TestBody() override
    {
        RouterPorts ports(createSystemPortMapper, [] { return true; });
        HostingController host(*session, *games, windows, *launcher, *keys, gta2, [] {
            return HostIdentity{QStringLiteral("4C"), QStringLiteral("Gabon"), true};
        });
        host.setRouterPorts(&ports);
        QStringList said;
        QObject::connect(&host, &HostingController::chatLine, [&](const QString& t) { said << t; });
        logIn();

        // A timer that must keep ticking while the router is searched for: the longest gap
        // between two ticks shows whether anything held the event loop.
        QTimer ticker;
        ticker.setInterval(10);
        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        int ticks = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
            ++ticks;
        });
        windows.open = {QStringLiteral("Network GTA2")};
        QSignalSpy opened(&ports, &RouterPorts::openingDone);
        sinceTick.start();
        ticker.start();
        QElapsedTimer searching;
        searching.start();
        host.cmdHost_Click();
        ASSERT_TRUE(opened.wait(kRouterAnswerMs));
        const qint64 searchedMs = searching.elapsed();
        ticker.stop();

        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("No UPnP router answered within 2 seconds"))) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("forward TCP port 47624 and TCP and UDP ports 2300-2400"))) << said[0].toStdString();
        EXPECT_GE(searchedMs, RouterPorts::DiscoverMs);
        // The search alone takes two seconds: a loop held for it would show one gap at least
        // that long.
        EXPECT_LT(longestGapMs, RouterPorts::DiscoverMs) << ticks << " ticks in " << searchedMs << " ms";
        EXPECT_FALSE(ports.isOpen());
        EXPECT_TRUE(host.isHosting());
        sync();
        EXPECT_EQ(sentLines(), QStringList{QStringLiteral("NOTICE #lobby :24CR")});
    }
};
const bool noRouter = HomeRouterLab::registerInLan<NoRouterAnswers>("NoRouterAnswers");

// The router refuses: the chat names the port and explains the refusal (SKELMAR_LAB_EXPECT);
// nothing of ours stays mapped. With SKELMAR_LAB_HOLD=1 a second computer on the LAN holds
// TCP 47624 first, as another host would.
class RouterRefusalIsExplained : public ::testing::Test {
    void TestBody() override
    {
        std::unique_ptr<PortMapper> otherHost;
        if (HomeRouterLab::fromLab("SKELMAR_LAB_HOLD") == QLatin1String("1")) {
            std::thread([&] {
                InsideNetNamespace inside(HomeRouterLab::fromLab("SKELMAR_LAB_SECOND_HOST_NS"));
                ASSERT_TRUE(inside.entered()) << inside.why().toStdString();
                otherHost = createSystemPortMapper();
                ASSERT_EQ(otherHost->discover(RouterPorts::DiscoverMs), RouterDiscovery::Connected);
                PortMapping held{PortProtocol::Tcp, 47624, 47624, otherHost->lanAddress(), "other host", 600};
                ASSERT_TRUE(otherHost->addMapping(held).ok());
            }).join();
            ASSERT_TRUE(otherHost);
        }
        RouterPorts ports(createSystemPortMapper, [] { return true; });
        QStringList said;
        QObject::connect(&ports, &RouterPorts::chatLine, [&](const QString& t) { said << t; });
        QSignalSpy opened(&ports, &RouterPorts::openingDone);
        ports.open();
        ASSERT_TRUE(opened.wait(kRouterAnswerMs));
        EXPECT_FALSE(ports.isOpen());
        ASSERT_EQ(said.size(), 1);
        for (const QString& part : HomeRouterLab::fromLab("SKELMAR_LAB_EXPECT").split(u'|'))
            EXPECT_TRUE(said[0].contains(part)) << "\"" << part.toStdString() << "\" not in: " << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("players on the internet may not be able to join"))) << said[0].toStdString();
        if (HomeRouterLab::fromLab("SKELMAR_LAB_LISTS") == QLatin1String("1")) {
            EXPECT_TRUE(ourMappingsOnTheRouter().empty());
        }
    }
};
const bool refusal = HomeRouterLab::registerInLan<RouterRefusalIsExplained>("RouterRefusalIsExplained");

} // namespace
