#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Port forwarding on the home router through UPnP (an Internet Gateway Device). Plain C++ types
// only, so the backend builds wherever the UPnP library does. Every call blocks until the router
// answered or gave up: use it from a worker thread, never from the window's.

enum class PortProtocol { Tcp, Udp };

struct PortMapping {
    PortProtocol protocol = PortProtocol::Tcp;
    std::uint16_t externalPort = 0;
    std::uint16_t internalPort = 0;
    std::string internalClient;  // dotted IPv4 address on the LAN
    std::string description;
    std::uint32_t leaseSeconds = 0; // 0: until deleted
};

// What a router call came to: code 0 is success, a positive code is the router's own UPnP error
// (718, 606, ...), a negative one the library's (no answer, a reply it could not read).
struct PortMapperStatus {
    int code = 0;
    std::string text; // the error's name, for messages; empty on success
    bool ok() const { return code == 0; }
};

enum class RouterDiscovery {
    Connected,        // an Internet gateway answered and says it is online
    NotConnected,     // an Internet gateway answered but says its internet side is down
    NotAGateway,      // some UPnP device answered, but none that forwards ports
    NoAnswer,         // nothing answered within the time given
    NetworkUnusable,  // the search could not even be sent (no network, no multicast route)
};

class PortMapper {
public:
    virtual ~PortMapper() = default;

    // Looks for the router, waiting up to timeoutMs for answers. After Connected or
    // NotConnected the other calls talk to the router found.
    virtual RouterDiscovery discover(int timeoutMs) = 0;
    // This machine's address on the LAN as the router sees it (the address the router was
    // reached through); empty before a router was found.
    virtual std::string lanAddress() const = 0;
    // The router's address on its internet side, as it states it: unchecked text that callers
    // must validate.
    virtual PortMapperStatus externalAddress(std::string& address) = 0;
    // One port of one protocol; ranges are not asked for, since many routers refuse them.
    virtual PortMapperStatus addMapping(const PortMapping& mapping) = 0;
    virtual PortMapperStatus deleteMapping(PortProtocol protocol, std::uint16_t externalPort) = 0;
    // The router's mappings to this machine (lanAddress()), at most `limit` of them read.
    virtual PortMapperStatus listMappings(std::vector<PortMapping>& mappings, std::size_t limit) = 0;
};

// The backend of this build, or nullptr when it was built without UPnP support.
std::unique_ptr<PortMapper> createSystemPortMapper();
