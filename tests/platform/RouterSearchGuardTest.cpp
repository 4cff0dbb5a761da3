// Under the tests the system port mapper must not search for a router from the machine's own
// network: the search is multicast out of every interface. Inside a namespace a test made it
// must still search (the router labs run their programs there with the same marks).
#include "platform/PortMapper.h"
#include "platform/upnp/RouterSearchGuard.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

TEST(RouterSearchGuardTest, SearchFromTheNamespaceTheTestsStartedInEndsTheProgramNamingTheSetting)
{
    ASSERT_EQ(qgetenv("SKELMAR_TEST_NETWORK"), QByteArray("loopback")) << "the test main sets it for every test";
    ASSERT_EQ(qgetenv("SKELMAR_TEST_MACHINE_NETNS").toStdString(), currentNetworkNamespace());
    std::unique_ptr<PortMapper> mapper = createSystemPortMapper();
    ASSERT_NE(mapper, nullptr) << "built without libminiupnpc (scripts/deps installs libminiupnpc-dev)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(mapper->discover(100), "OpenRouterPorts");
}

TEST(RouterSearchGuardTest, OnlyAMarkedTestOutsideANamespaceOfItsOwnIsRefused)
{
    const QByteArray network = qgetenv("SKELMAR_TEST_NETWORK");
    const QByteArray machine = qgetenv("SKELMAR_TEST_MACHINE_NETNS");
    ASSERT_FALSE(currentNetworkNamespace().empty());
    struct Case {
        const char* network; // nullptr: not set
        QByteArray machine;  // empty: not set
        bool refused;
        const char* what;
    };
    const Case cases[] = {
        {nullptr, machine, false, "a player's program searches"},
        {"namespaces", machine, false, "only the loopback mark guards"},
        {"loopback", machine, true, "the namespace the tests started in"},
        {"loopback", QByteArray(), true, "no namespace named: counted as the machine's"},
        {"loopback", "net:[1]", false, "a namespace other than the tests' start: a lab's own"},
    };
    for (const Case& c : cases) {
        if (c.network)
            qputenv("SKELMAR_TEST_NETWORK", c.network);
        else
            qunsetenv("SKELMAR_TEST_NETWORK");
        if (c.machine.isEmpty())
            qunsetenv("SKELMAR_TEST_MACHINE_NETNS");
        else
            qputenv("SKELMAR_TEST_MACHINE_NETNS", c.machine);
        const std::string refusal = routerSearchRefusal();
        EXPECT_EQ(!refusal.empty(), c.refused) << c.what;
        if (c.refused) {
            EXPECT_NE(refusal.find("OpenRouterPorts"), std::string::npos) << c.what;
        }
    }
    qputenv("SKELMAR_TEST_NETWORK", network);
    qputenv("SKELMAR_TEST_MACHINE_NETNS", machine);
}
