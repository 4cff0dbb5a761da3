// The Windows ICMP helper answers one request per call; each waits on a pool thread
// (IcmpEchoWin32.cpp), so requests go through the per-request transport.
#include "ping/IcmpEchoTransport.h"
#include "ping/IcmpRequestTransport.h"

std::unique_ptr<IcmpEchoTransport> makeSystemIcmpEchoTransport()
{
    return std::make_unique<IcmpRequestTransport>();
}
