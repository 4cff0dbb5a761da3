#include "RouterSearchGuard.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <unistd.h>
#endif

std::string currentNetworkNamespace()
{
#ifdef __linux__
    std::array<char, 64> link{};
    const ssize_t length = readlink("/proc/self/ns/net", link.data(), link.size() - 1);
    if (length > 0)
        return std::string(link.data(), std::size_t(length));
#endif
    return {};
}

std::string routerSearchRefusal()
{
    const char* network = std::getenv("SKELMAR_TEST_NETWORK");
    if (!network || std::strcmp(network, "loopback") != 0)
        return {};
    // Only a namespace known to differ from the one the tests started in is a test's own; one
    // that cannot be told apart counts as the machine's.
    const char* machine = std::getenv("SKELMAR_TEST_MACHINE_NETNS");
    const std::string own = currentNetworkNamespace();
    if (machine && *machine && !own.empty() && own != machine)
        return {};
    return "SKELMAR_TEST_NETWORK=loopback: a test started a UPnP router search outside a network namespace "
           "of its own; the search would leave this machine. Turn the setting OpenRouterPorts off in that "
           "test (registry value OpenRouterPorts = 0) or give it a scripted port mapper.";
}

void enforceRouterSearchGuard()
{
    const std::string refusal = routerSearchRefusal();
    if (refusal.empty())
        return;
    std::fprintf(stderr, "%s\n", refusal.c_str());
    std::fflush(stderr);
    std::abort();
}
