// The router ports controller against a scripted router, for what miniupnpd cannot be made to
// do on cue: a router that refuses halfway, takes only permanent mappings, hangs, or goes away
// and comes back. Also the reading of the router's address, the chat's texts and the setting.
#include "ScriptedRouter.h"

#include "play/RouterPorts.h"
#include "play/RouterPortsText.h"
#include "settings/FileRegistryStore.h"
#include "settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>


using namespace play_test;

namespace {

// Runs the Qt event loop until done returns true or the timeout passes, so that queued signals
// from the ports controller arrive while the test waits. It returns false on a timeout.
bool settles(const std::function<bool()>& done, int timeoutMs = 10000) { return QTest::qWaitFor(done, timeoutMs); }

// Each test gets a fresh ScriptedRouter and a RouterPorts whose mapper factory makes
// ScriptedMappers over that same router. The test can therefore change the script or read the
// table while the controller is using it.
class RouterPortsScripted : public ::testing::Test {
protected:
    void SetUp() override { makePorts(); }

    // Rebuilds the controller with wanted as its second constructor argument, and records every
    // chatLine in said. The default wanted always returns true;
    // NothingIsAskedWhenTheUserSwitchedItOff passes one that returns false.
    void makePorts(std::function<bool()> wanted = [] { return true; })
    {
        ports = std::make_unique<RouterPorts>([this] { return std::make_unique<ScriptedMapper>(router); }, std::move(wanted));
        QObject::connect(ports.get(), &RouterPorts::chatLine, [this](const QString& t) { said << t; });
    }
    bool openAndWait()
    {
        // The spy is created before open() so that an openingDone emitted early is not missed.
        // openingDone is awaited whether opening succeeds or fails, so success is read afterwards
        // from isOpen().
        QSignalSpy done(ports.get(), &RouterPorts::openingDone);
        ports->open();
        return done.wait(10000);
    }
    bool closeAndWait()
    {
        QSignalSpy done(ports.get(), &RouterPorts::closingDone);
        ports->close();
        return done.wait(10000);
    }

    // Held by shared_ptr because the test and every mapper the factory creates refer to this one
    // router state.
    std::shared_ptr<ScriptedRouter> router = std::make_shared<ScriptedRouter>();
    std::unique_ptr<RouterPorts> ports;
    QStringList said;
};

TEST_F(RouterPortsScripted, OpensExactlyGta2sPorts)
{
    // TCP 47624, then TCP and UDP for each of 2300 to 2400: 1 + 2 * 101 mappings.
    const std::vector<PortRequest> list = RouterPorts::gta2Ports();
    ASSERT_EQ(list.size(), 203u);
    // The order is checked as well as the count: the lone TCP port comes first, then each number
    // in the range with TCP before UDP. That puts port 2300 at both index 1 and index 2.
    EXPECT_EQ(list.front(), (PortRequest{PortProtocol::Tcp, 47624}));
    EXPECT_EQ(list[1], (PortRequest{PortProtocol::Tcp, 2300}));
    EXPECT_EQ(list[2], (PortRequest{PortProtocol::Udp, 2300}));
    EXPECT_EQ(list.back(), (PortRequest{PortProtocol::Udp, 2400}));

    ASSERT_TRUE(openAndWait());
    EXPECT_TRUE(ports->isOpen());
    // The router's mutex is held while reading table, because mapper calls change it under the
    // same lock.
    std::lock_guard lock(router->mutex);
    ASSERT_EQ(router->table.size(), 203u);
    EXPECT_TRUE(router->table.count({PortProtocol::Tcp, 47624}));
    EXPECT_TRUE(router->table.count({PortProtocol::Tcp, 2400}));
    EXPECT_TRUE(router->table.count({PortProtocol::Udp, 2300}));
    // These catch a UDP mapping on the TCP-only port and a range end that is off by one.
    EXPECT_FALSE(router->table.count({PortProtocol::Udp, 47624}));
    EXPECT_FALSE(router->table.count({PortProtocol::Tcp, 2401}));
}

TEST_F(RouterPortsScripted, ARefusalHalfwayLeavesNothingMappedAndNamesThePort)
{
    // Only UDP 2350 is refused, with code 718. The requests before it in list order succeed, so
    // the refusal comes partway through the list.
    router->refusals[{PortProtocol::Udp, 2350}] = 718;
    ASSERT_TRUE(openAndWait());
    EXPECT_FALSE(ports->isOpen());
    EXPECT_EQ(router->mapped(), 0u) << "the ports mapped before the refusal are deleted again";
    ASSERT_EQ(said.size(), 1);
    // The single chat line must name the protocol, port and code of the request that failed.
    EXPECT_TRUE(said[0].contains(QStringLiteral("refused to open UDP port 2350 for this computer (error 718"))) << said[0].toStdString();
}

TEST_F(RouterPortsScripted, ARouterThatTakesOnlyPermanentMappingsGetsThemAndIsToldToDeleteThem)
{
    // With this flag the mapper answers 725 to any lease other than 0. The controller must then
    // retry with lease 0.
    router->onlyPermanentLeases = true;
    ASSERT_TRUE(openAndWait());
    EXPECT_TRUE(ports->isOpen()) << said.join(u'\n').toStdString();
    EXPECT_EQ(router->mapped(), RouterPorts::gta2Ports().size());
    {
        std::lock_guard lock(router->mutex);
        // One leased try, then every port without an end.
        ASSERT_EQ(router->leasesAsked.size(), RouterPorts::gta2Ports().size() + 1);
        // The first request asks for the controller's own lease length, which this router refuses.
        EXPECT_EQ(router->leasesAsked.front(), RouterPorts::LeaseSeconds);
        EXPECT_EQ(std::count(router->leasesAsked.begin(), router->leasesAsked.end(), 0u),
                  qsizetype(RouterPorts::gta2Ports().size()));
    }
    // Closing must also remove the permanent mappings; deleteMapping erases them from table, so
    // mapped() reaches zero.
    ASSERT_TRUE(closeAndWait());
    EXPECT_EQ(router->mapped(), 0u);
}

TEST_F(RouterPortsScripted, RenewalsSpeakOnlyWhenTheRouterLosesOrRegainsThePorts)
{
    ASSERT_TRUE(openAndWait());
    ASSERT_TRUE(ports->isOpen());
    said.clear();
    QSignalSpy done(ports.get(), &RouterPorts::openingDone);
    // The renewal timer is restarted at 10 ms so that rounds follow one another quickly. Each
    // round emits openingDone, so done counts the rounds.
    ports->timerRenewPorts->start(10);
    ASSERT_TRUE(settles([&] { return done.size() >= 2; }));
    // Two rounds on a router that keeps answering must add no chat line.
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();

    {
        std::lock_guard lock(router->mutex);
        // With gone set, discover returns NoAnswer and every other mapper call returns the -3 HTTP
        // error.
        router->gone = true;
    }
    // This spy is created after the first opening, so it counts only the loss and the return; two
    // signals are expected by the end.
    QSignalSpy changed(ports.get(), &RouterPorts::openChanged);
    ASSERT_TRUE(settles([&] { return !ports->isOpen(); }));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("GTA2's ports on your router could not be kept open. No UPnP router answered")))
        << said[0].toStdString();
    const qsizetype toldLost = said.size();
    // Several more failing rounds are allowed to run so that a repeated message would show up.
    ASSERT_TRUE(settles([&] { return done.size() >= 6; }));
    EXPECT_EQ(said.size(), toldLost) << "the same failure again is not repeated";

    {
        std::lock_guard lock(router->mutex);
        router->gone = false;
        router->table.clear(); // it came back after a restart, without our mappings
    }
    // The next round has to map every port again, because table was emptied. It must also report
    // the external address that ScriptedRouter holds.
    ASSERT_TRUE(settles([&] { return ports->isOpen(); }));
    EXPECT_TRUE(said.last().contains(QStringLiteral("players on the internet reach you at 11.47.0.1"))) << said.last().toStdString();
    EXPECT_EQ(router->mapped(), RouterPorts::gta2Ports().size());
    EXPECT_EQ(changed.size(), 2);
    // Stopped so that no further rounds start while the fixture is torn down.
    ports->timerRenewPorts->stop();
}

TEST_F(RouterPortsScripted, HostingThatEndsDuringTheSearchOpensNothing)
{
    // With holdSearch set, discover() blocks inside the mapper until release(). That lets close()
    // arrive while the search is still pending.
    router->holdSearch = true;
    QSignalSpy changed(ports.get(), &RouterPorts::openChanged);
    QSignalSpy opened(ports.get(), &RouterPorts::openingDone);
    ports->open();
    // searches reaching 1 shows that the search has begun and is blocked before close() is called.
    ASSERT_TRUE(settles([&] {
        std::lock_guard lock(router->mutex);
        return router->searches == 1;
    }));
    QSignalSpy closed(ports.get(), &RouterPorts::closingDone);
    ports->close();
    // Released only after close(), so the search finishes into a controller that was already told
    // to close. Nothing may be mapped or announced afterwards.
    router->release();
    ASSERT_TRUE(closed.wait(10000));
    EXPECT_FALSE(ports->isOpen());
    // No openChanged signal at all, because the ports were never reported open.
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    EXPECT_EQ(router->mapped(), 0u);
}

TEST_F(RouterPortsScripted, ProgramEndWaitsOnlyBrieflyForARouterThatDoesNotAnswer)
{
    ASSERT_TRUE(openAndWait());
    {
        std::lock_guard lock(router->mutex);
        // Each deleteMapping now blocks until release(), so the deletions cannot finish within the
        // 200 ms that shutdown is given.
        router->holdDeletes = true;
    }
    EXPECT_FALSE(ports->shutdown(200)) << "the deletions were still waiting for the router";
    EXPECT_FALSE(ports->isOpen());
    // The worker goes on alone and finishes once the router answers.
    router->release();
    // Once released, the blocked deletions run and the table empties.
    ASSERT_TRUE(settles([&] { return router->mapped() == 0; }));
    // The controller is destroyed only after the deletions have gone through.
    ports.reset();
}

TEST_F(RouterPortsScripted, ProgramEndDeletesTheMappingsWhenTheRouterAnswers)
{
    ASSERT_TRUE(openAndWait());
    // When the router answers, shutdown finishes within ShutdownWaitMs, returns true and leaves no
    // mapping behind.
    EXPECT_TRUE(ports->shutdown(RouterPorts::ShutdownWaitMs));
    EXPECT_EQ(router->mapped(), 0u);
}

TEST_F(RouterPortsScripted, NothingIsAskedWhenTheUserSwitchedItOff)
{
    // With wanted returning false, open() must not even search: searches stays 0 through 50 ms of
    // event loop.
    makePorts([] { return false; });
    ports->open();
    QTest::qWait(50);
    EXPECT_EQ(router->searches, 0);
    EXPECT_TRUE(said.isEmpty());
    ports->close();
}

TEST(RouterPortsWithoutUpnp, TheChatSaysOnceThatThisBuildCannotOpenPorts)
{
    // A factory that returns no mapper makes open() report builtWithoutUpnpText. The second open()
    // after close() must not report it again.
    RouterPorts ports([] { return std::unique_ptr<PortMapper>(); }, [] { return true; });
    QStringList said;
    QObject::connect(&ports, &RouterPorts::chatLine, [&](const QString& t) { said << t; });
    ports.open();
    ports.close();
    ports.open();
    EXPECT_EQ(said, QStringList{builtWithoutUpnpText()});
    EXPECT_FALSE(ports.isOpen());
}

TEST(RouterExternalAddress, OnlyAPlainPublicAddressCounts)
{
    using Kind = RouterExternalAddress::Kind;
    // Each address the router could state, with the kind and the normalised text expected back;
    // anything Unusable gets empty text. The boundaries checked: 172.16 to 172.31 are Private but
    // 172.32 is Public, 100.64 is Private but 100.128 is Public, and a leading zero as in 010 is
    // dropped to give 10. A four-digit field, surrounding spaces, trailing markup, a sign, an
    // empty field, a value over 255 or a 5000-character string all give Unusable.
    const struct {
        std::string stated;
        Kind kind;
        const char* text;
    } cases[] = {
        {"11.47.0.1", Kind::Public, "11.47.0.1"},
        {"172.32.0.1", Kind::Public, "172.32.0.1"},
        {"100.128.0.1", Kind::Public, "100.128.0.1"},
        {"010.1.2.3", Kind::Private, "10.1.2.3"},
        {"10.0.0.138", Kind::Private, "10.0.0.138"},
        {"172.16.5.4", Kind::Private, "172.16.5.4"},
        {"172.31.255.255", Kind::Private, "172.31.255.255"},
        {"192.168.1.1", Kind::Private, "192.168.1.1"},
        {"100.64.0.1", Kind::Private, "100.64.0.1"}, // the carrier's NAT
        {"169.254.3.4", Kind::Private, "169.254.3.4"},
        {"127.0.0.1", Kind::Private, "127.0.0.1"},
        {"0.0.0.0", Kind::Unusable, ""},
        {"224.0.0.1", Kind::Unusable, ""},
        {"255.255.255.255", Kind::Unusable, ""},
        {"", Kind::Unusable, ""},
        {"1.2.3", Kind::Unusable, ""},
        {"1.2.3.4.5", Kind::Unusable, ""},
        {"256.1.1.1", Kind::Unusable, ""},
        {"1.2.3.4 ", Kind::Unusable, ""},
        {" 1.2.3.4", Kind::Unusable, ""},
        {"1.2.3.0004", Kind::Unusable, ""},
        {"-1.2.3.4", Kind::Unusable, ""},
        {"1.2.3.4<b>x</b>", Kind::Unusable, ""},
        {"1..2.3", Kind::Unusable, ""},
        {std::string(5000, '1'), Kind::Unusable, ""},
    };
    for (const auto& c : cases) {
        const RouterExternalAddress a = classifyRouterExternalAddress(c.stated);
        EXPECT_EQ(a.kind, c.kind) << c.stated;
        EXPECT_EQ(a.text, QString::fromLatin1(c.text)) << c.stated;
    }
}

TEST(RouterPortsText, SaysWhatHappenedAndWhatToDo)
{
    // Every outcome reports TCP 47624 as the failed port and the same LAN address. A negative code
    // gets the HTTP error text the scripted mapper uses when it gets no answer; other codes get
    // "refused".
    const auto outcome = [](OpenOutcome::Result result, int code = 0, std::string external = "11.47.0.1") {
        OpenOutcome o;
        o.result = result;
        o.failure = {code, code < 0 ? "Miniupnpc HTTP error" : "refused"};
        o.failedPort = {PortProtocol::Tcp, 47624};
        o.lanAddress = "192.168.1.20";
        o.externalAddress = std::move(external);
        return o;
    };
    using R = OpenOutcome::Result;
    const struct {
        OpenOutcome outcome;
        bool reachable;
        const char* expected; // parts, split at "|"
    } cases[] = {
        {outcome(R::Opened), true, "opened GTA2's ports|192.168.1.20|players on the internet reach you at 11.47.0.1."},
        {outcome(R::Opened, 0, "192.168.0.1"), false,
         "still may not reach you|192.168.0.1, is a private one|another router stands between it and the internet"},
        {outcome(R::Opened, 0, "0.0.0.0"), false, "still may not reach you|no public internet address"},
        {outcome(R::Opened, 0, "<html>"), false, "no public internet address"},
        {outcome(R::NoRouter), false,
         "No UPnP router answered within 2 seconds|switch on UPnP|forward TCP port 47624 and TCP and UDP ports 2300-2400"},
        {outcome(R::NotAGateway), false, "no router that can open ports|forward TCP port 47624"},
        {outcome(R::NetworkUnusable), false, "could not search for your router"},
        {outcome(R::Refused, 718), false, "refused to open TCP port 47624|error 718|another machine on your network holds"},
        {outcome(R::Refused, 606), false, "error 606: not authorised|allow this computer"},
        {outcome(R::Refused, 501, ""), false, "error 501|no public internet address"},
        {outcome(R::Refused, 999), false, "error 999: the router does not allow it. Forward TCP port 47624"},
        {outcome(R::Refused, -3), false, "stopped answering|TCP port 47624 failed: Miniupnpc HTTP error|Host again"},
    };
    for (const auto& c : cases) {
        // 2000 is passed as the search time, which the NoRouter case expects to read as "2
        // seconds".
        const QString text = openOutcomeText(c.outcome, 2000);
        EXPECT_EQ(reachableFromInternet(c.outcome), c.reachable) << text.toStdString();
        for (const QString& part : QString::fromLatin1(c.expected).split(u'|'))
            EXPECT_TRUE(text.contains(part)) << "\"" << part.toStdString() << "\" not in: " << text.toStdString();
        // Every failure text must end with the same warning. Opened outcomes without a public
        // address are left out, because their text says "still may not reach you" instead.
        if (!c.reachable && c.outcome.result != R::Opened) {
            EXPECT_TRUE(text.endsWith(QStringLiteral("players on the internet may not be able to join."))) << text.toStdString();
        }
    }

    CloseOutcome closed;
    // A default CloseOutcome gives empty text, so nothing reaches the chat.
    EXPECT_TRUE(closeOutcomeText(closed).isEmpty());
    closed.left = 3;
    closed.failure = {-3, "Miniupnpc HTTP error"};
    // When mappings are left after an HTTP failure, the text says the router closes them within
    // the hour. With permanentLeases set, it must also name the mappings for the user to delete.
    EXPECT_TRUE(closeOutcomeText(closed).contains(QStringLiteral("closes them by itself within the hour")));
    closed.permanentLeases = true;
    EXPECT_TRUE(closeOutcomeText(closed).contains(QStringLiteral("delete the mappings named \"Skelmar GTA2\"")));
}

TEST(RouterPortsSetting, OnByDefaultAndStoredAsTextOnceChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Settings reads and writes through a registry store kept in a file in a temporary folder.
    FileRegistryStore store(dir.filePath(QStringLiteral("registry.reg")));
    const QString key = QStringLiteral("SOFTWARE\\Skelmar");
    // Returns the stored value as text with its trailing NUL removed, or "(none)" when nothing is
    // stored.
    const auto stored = [&]() -> QString {
        RegData data;
        if (store.queryValue(hkey::LocalMachine, key, QStringLiteral("OpenRouterPorts"), data) != regstatus::Ok)
            return QStringLiteral("(none)");
        EXPECT_EQ(data.type, regtype::Sz);
        return QString::fromLatin1(data.bytes).remove(QChar(0));
    };
    Settings settings(store);
    EXPECT_TRUE(settings.openRouterPorts());
    settings.save();
    EXPECT_EQ(stored(), QStringLiteral("(none)")) << "an unchosen default is not written";

    settings.setOpenRouterPorts(false);
    settings.save();
    EXPECT_EQ(stored(), QStringLiteral("0"));
    EXPECT_FALSE(settings.openRouterPorts());
    settings.setOpenRouterPorts(true);
    settings.save();
    EXPECT_EQ(stored(), QStringLiteral("1"));

    const struct {
        const char* text;
        bool open;
    } cases[] = {{"0", false}, {" 0 ", false}, {"1", true}, {"yes", true}, {"", true}};
    for (const auto& c : cases) {
        ASSERT_EQ(store.setValue(hkey::LocalMachine, key, QStringLiteral("OpenRouterPorts"),
                                 RegData{regtype::Sz, QByteArray(c.text) + '\0'}),
                  regstatus::Ok);
        // discardEdits() is relied on to make Settings read the newly stored text.
        settings.discardEdits();
        EXPECT_EQ(settings.openRouterPorts(), c.open) << c.text;
    }
}

} // namespace
