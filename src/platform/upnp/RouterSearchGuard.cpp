#include "RouterSearchGuard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/stat.h>
#endif

namespace {

#ifdef __linux__
// True only when this process's network namespace is known to differ from the one of the
// machine's first process: a namespace made for the test. Unreadable means unknown, and unknown
// is treated as the machine's own.
bool inNamespaceOfItsOwn()
{
    struct stat own {}, machine {};
    if (stat("/proc/self/ns/net", &own) != 0 || stat("/proc/1/ns/net", &machine) != 0)
        return false;
    return own.st_dev != machine.st_dev || own.st_ino != machine.st_ino;
}
#endif

} // namespace

std::string routerSearchRefusal()
{
    const char* network = std::getenv("SKELMAR_TEST_NETWORK");
    if (!network || std::strcmp(network, "loopback") != 0)
        return {};
#ifdef __linux__
    if (inNamespaceOfItsOwn())
        return {};
#endif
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
