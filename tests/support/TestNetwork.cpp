#include "TestNetwork.h"

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <unistd.h>

void markTestNetwork()
{
    qputenv("SKELMAR_TEST_NETWORK", "loopback");
    if (!qEnvironmentVariableIsEmpty("SKELMAR_TEST_MACHINE_NETNS"))
        return;
    // The link's own text ("net:[4026531840]"), as the program reads it.
    std::array<char, 64> link{};
    const ssize_t length = readlink("/proc/self/ns/net", link.data(), link.size() - 1);
    if (length > 0)
        qputenv("SKELMAR_TEST_MACHINE_NETNS", QByteArray(link.data(), length));
}
