/*
 * Builds the Linux echo transport: an ICMP socket transport over openIcmpEchoSocket.
 */
#include "games/IcmpEchoTransport.h"
#include "games/IcmpSocketTransport.h"
#include "games/linux/IcmpEchoSocketLinux.h"

std::unique_ptr<IcmpEchoTransport> makeSystemIcmpEchoTransport()
{
    return std::make_unique<IcmpSocketTransport>(openIcmpEchoSocket);
}
