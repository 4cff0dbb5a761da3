// GTA2's ports on a home router, end to end: each test builds a home network of namespaces with
// miniupnpd as the router and runs its in-LAN half (RouterPortsInLan.cpp) inside the LAN.
#include "HomeRouterLab.h"

#include "platform/PortMapper.h"

namespace {

// An ASSERT here returns only from this helper, but it still fails the calling test; the lab is
// destroyed on the way out in every case.
void runInLab(const HomeRouterLab::Options& options, const char* name, const QStringList& environment = {})
{
    ASSERT_TRUE(createSystemPortMapper()) << "this build has no UPnP port mapper: scripts/deps installs libminiupnpc-dev";
    HomeRouterLab lab;
    ASSERT_TRUE(lab.start(options)) << lab.why().toStdString();
    QString output;
    // On failure the message carries both the in-LAN run's output and the router's log, since the
    // cause may be on either side.
    EXPECT_TRUE(lab.runInLan(QString::fromLatin1(name), environment, output))
        << output.toStdString() << "\n--- miniupnpd:\n" << lab.routerLog().toStdString();
}

TEST(HomeRouter, OpensGta2PortsToThisComputerAndClosesThemAgain)
{
    runInLab({}, "PortsOpenToTheInternetAndCloseAgain");
}

TEST(HomeRouter, TheGameIsAnnouncedWithoutTheRouterMarkWhileThePortsAreOpen)
{
    runInLab({}, "HostingAnnouncesWithoutTheRouterMark");
}

TEST(HomeRouter, WithoutAUpnpRouterTheChatSaysSoWhileTheProgramKeepsRunning)
{
    HomeRouterLab::Options noUpnp;
    noUpnp.router = false;
    runInLab(noUpnp, "NoRouterAnswers");
}

TEST(HomeRouter, ARouterRefusalIsExplained)
{
    struct Case {
        const char* what;
        HomeRouterLab::Options options;
        bool otherHostHoldsThePorts;
        const char* expected; // parts of the chat line, split at "|"
    };
    HomeRouterLab::Options secondHost;
    secondHost.secondHost = true;
    HomeRouterLab::Options onlyGamePorts;
    onlyGamePorts.allowRule = QStringLiteral("allow 2300-2400 192.168.47.0/24 2300-2400");
    HomeRouterLab::Options privateWan;
    privateWan.privateWan = true;
    // Each case builds its own lab and passes the in-LAN run its expectations as SKELMAR_LAB_
    // variables: the chat-line parts, whether the second host takes the ports first, and a LISTS
    // flag that is 0 only for the private-WAN case.
    const Case cases[] = {
        {"another host holds the ports", secondHost, true,
         "refused to open TCP port 47624|error 718|another machine on your network holds these ports"},
        {"the router allows only some ports", onlyGamePorts, false,
         "refused to open TCP port 47624|error 606|not authorised|allow this computer and these ports"},
        {"another router stands in front", privateWan, false,
         "refused to open TCP port 47624|another router stands between it and the internet"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure raised inside runInLab for this pass of the loop.
        SCOPED_TRACE(c.what);
        runInLab(c.options, "RouterRefusalIsExplained",
                 {QStringLiteral("SKELMAR_LAB_EXPECT=") + QLatin1String(c.expected),
                  QStringLiteral("SKELMAR_LAB_HOLD=") + (c.otherHostHoldsThePorts ? u'1' : u'0'),
                  QStringLiteral("SKELMAR_LAB_LISTS=") + (c.options.privateWan ? u'0' : u'1')});
    }
}

} // namespace
