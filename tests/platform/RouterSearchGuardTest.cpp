// Under the tests the system port mapper must not search for a router from the machine's own
// network: the search is multicast out of every interface. (Inside the router labs' namespaces
// it must still search: their tests run with the same setting.)
#include "platform/PortMapper.h"
#include "platform/upnp/RouterSearchGuard.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

TEST(RouterSearchGuardTest, SearchOutsideANamespaceOfTheTestsOwnEndsTheProgramNamingTheSetting)
{
    ASSERT_EQ(qgetenv("SKELMAR_TEST_NETWORK"), QByteArray("loopback")) << "the test main sets it for every test";
    std::unique_ptr<PortMapper> mapper = createSystemPortMapper();
    ASSERT_NE(mapper, nullptr) << "built without libminiupnpc (scripts/deps installs libminiupnpc-dev)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(mapper->discover(100), "OpenRouterPorts");
}

TEST(RouterSearchGuardTest, OnlyTheTestSettingRefusesTheSearch)
{
    const QByteArray kept = qgetenv("SKELMAR_TEST_NETWORK");
    qunsetenv("SKELMAR_TEST_NETWORK");
    EXPECT_EQ(routerSearchRefusal(), "") << "a player's program searches";
    qputenv("SKELMAR_TEST_NETWORK", "namespaces");
    EXPECT_EQ(routerSearchRefusal(), "") << "only the loopback setting guards";
    qputenv("SKELMAR_TEST_NETWORK", kept);
    EXPECT_NE(routerSearchRefusal().find("OpenRouterPorts"), std::string::npos);
}
