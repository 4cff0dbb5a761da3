/*
 * The system echo transport here is a socket transport whose socket comes from openIcmpEchoSocket.
 */
#include "ping/IcmpEchoTransport.h"
#include "ping/IcmpSocketTransport.h"
#include "ping/linux/IcmpEchoSocketLinux.h"

std::unique_ptr<IcmpEchoTransport> makeSystemIcmpEchoTransport()
{
    return std::make_unique<IcmpSocketTransport>(openIcmpEchoSocket);
}
