// The port mapper over libminiupnpc. The library builds for Linux and Windows alike, so this one
// file serves both.
#include "platform/PortMapper.h"
#include "RouterSearchGuard.h"

#ifdef _WIN32
#include <winsock2.h>
#endif

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace {

// IGDv2 routers answer a search for version 1 too, so one search type is enough; searching the
// other types the library knows would add a full wait for each when no router is there.
const char* const kSearchTypes[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1", nullptr};
// Time-to-live of the search's multicast packets, passed as upnpDiscoverDevices' ttl argument.
constexpr unsigned char kMulticastTtl = 2;
// SpecifiedArrayIndexInvalid: the list of mappings has no entry at this index.
constexpr int kNoSuchIndex = 713;
// NoSuchEntryInArray: listMappings treats it as the end of the table, just as 713.
constexpr int kNoSuchEntry = 714;

const char* protocolName(PortProtocol protocol) { return protocol == PortProtocol::Tcp ? "TCP" : "UDP"; }

// Text stays empty on success; otherwise it holds the library's name for the code, or a fallback
// when the library has none.
PortMapperStatus statusOf(int code)
{
    PortMapperStatus status;
    status.code = code;
    if (code != UPNPCOMMAND_SUCCESS) {
        const char* name = strupnperror(code);
        status.text = name ? name : "unknown error";
    }
    return status;
}

// A text the library wrote into a fixed buffer, cut at the buffer's end should the router's
// reply have filled it.
template <std::size_t N>
std::string bounded(const std::array<char, N>& buffer)
{
    // strnlen stops at N when the buffer holds no NUL, so a full buffer gives N characters and
    // nothing beyond it is read.
    return std::string(buffer.data(), strnlen(buffer.data(), N));
}

// The whole text must be a decimal number from 1 to 65535: "8080" gives 8080, while "", "80x", "0"
// and "70000" return false and leave port untouched.
bool readPort(const std::string& text, std::uint16_t& port)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    port = std::uint16_t(value);
    return true;
}

// Exact, case-sensitive match against the two names protocolName writes; "tcp" is refused.
bool readProtocol(const std::string& text, PortProtocol& protocol)
{
    if (text == "TCP")
        protocol = PortProtocol::Tcp;
    else if (text == "UDP")
        protocol = PortProtocol::Udp;
    else
        return false;
    return true;
}

// Holds the router found by the last discover: its control URL and service type, which every
// command sends to, and the LAN address it reported. Until discover succeeds, and after it fails,
// haveUrls_ is false and every command returns UPNPCOMMAND_INVALID_ARGS without sending anything.
class MiniupnpcPortMapper : public PortMapper {
public:
    MiniupnpcPortMapper()
    {
#ifdef _WIN32
        WSADATA data;
        // Sockets need Winsock started before the library opens any; the destructor cleans up only
        // after a successful start.
        winsockReady_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
#endif
    }
    ~MiniupnpcPortMapper() override
    {
        forgetRouter();
#ifdef _WIN32
        if (winsockReady_)
            WSACleanup();
#endif
    }
    MiniupnpcPortMapper(const MiniupnpcPortMapper&) = delete;
    MiniupnpcPortMapper& operator=(const MiniupnpcPortMapper&) = delete;

    RouterDiscovery discover(int timeoutMs) override
    {
        // Every search starts from nothing, so a failed one leaves no router from an earlier
        // search.
        forgetRouter();
        // Ends the process, before any packet goes out, when the tests forbid this search.
        enforceRouterSearchGuard();
        int error = UPNPDISCOVER_SUCCESS;
        // The wait never drops below 100 ms: a timeoutMs of 0 or -5 searches for 100 ms.
        UPNPDev* devices = upnpDiscoverDevices(kSearchTypes, std::max(timeoutMs, 100), nullptr, nullptr,
                                               UPNP_LOCAL_PORT_ANY, 0, kMulticastTtl, &error, 0);
        // No devices and no error means nobody answered; with an error code the network itself
        // counts as unusable.
        if (!devices)
            return error == UPNPDISCOVER_SUCCESS ? RouterDiscovery::NoAnswer : RouterDiscovery::NetworkUnusable;
        std::array<char, 64> lan{};
        const int found = UPNP_GetValidIGD(devices, &urls_, &igd_, lan.data(), int(lan.size()));
        freeUPNPDevlist(devices);
        // Any answer but "none at all" fills the URLs, which must be freed again.
        haveUrls_ = found != 0;
        // Only 1 and 2 are kept, as Connected and NotConnected; 0 and any other value end as
        // NotAGateway with the router forgotten.
        if (found != 1 && found != 2) {
            forgetRouter();
            return RouterDiscovery::NotAGateway;
        }
        // listMappings compares each entry's internal client to this text.
        lanAddress_ = bounded(lan);
        return found == 1 ? RouterDiscovery::Connected : RouterDiscovery::NotConnected;
    }

    std::string lanAddress() const override { return lanAddress_; }

    PortMapperStatus externalAddress(std::string& address) override
    {
        address.clear();
        if (!haveUrls_)
            return statusOf(UPNPCOMMAND_INVALID_ARGS);
        std::array<char, 64> text{};
        // On failure the address stays empty, as cleared above.
        const PortMapperStatus status = statusOf(UPNP_GetExternalIPAddress(urls_.controlURL, igd_.first.servicetype, text.data()));
        if (status.ok())
            address = bounded(text);
        return status;
    }

    PortMapperStatus addMapping(const PortMapping& mapping) override
    {
        if (!haveUrls_)
            return statusOf(UPNPCOMMAND_INVALID_ARGS);
        // The library takes ports and the lease as decimal text.
        const std::string external = std::to_string(mapping.externalPort);
        const std::string internal = std::to_string(mapping.internalPort);
        const std::string lease = std::to_string(mapping.leaseSeconds);
        return statusOf(UPNP_AddPortMapping(urls_.controlURL, igd_.first.servicetype, external.c_str(), internal.c_str(),
                                            mapping.internalClient.c_str(), mapping.description.c_str(),
                                            protocolName(mapping.protocol), nullptr, lease.c_str()));
    }

    PortMapperStatus deleteMapping(PortProtocol protocol, std::uint16_t externalPort) override
    {
        if (!haveUrls_)
            return statusOf(UPNPCOMMAND_INVALID_ARGS);
        const std::string external = std::to_string(externalPort);
        return statusOf(UPNP_DeletePortMapping(urls_.controlURL, igd_.first.servicetype, external.c_str(),
                                               protocolName(protocol), nullptr));
    }

    // Reads the router's table by index from 0 and returns only the readable entries that point at
    // this machine's LAN address. limit bounds the indexes read, not the entries kept: with limit
    // 10 and a router of 3 entries, index 3 answers 713 and the walk ends after three reads.
    PortMapperStatus listMappings(std::vector<PortMapping>& mappings, std::size_t limit) override
    {
        mappings.clear();
        if (!haveUrls_)
            return statusOf(UPNPCOMMAND_INVALID_ARGS);
        for (std::size_t index = 0; index < limit; ++index) {
            // Larger than the library fills, and zeroed, so every text ends inside its buffer.
            std::array<char, 16> externalPort{}, internalPort{}, protocol{}, enabled{};
            std::array<char, 64> client{}, duration{};
            std::array<char, 96> description{};
            std::array<char, 80> remoteHost{};
            const std::string at = std::to_string(index);
            const int code = UPNP_GetGenericPortMappingEntry(
                urls_.controlURL, igd_.first.servicetype, at.c_str(), externalPort.data(), client.data(),
                internalPort.data(), protocol.data(), description.data(), enabled.data(), remoteHost.data(),
                duration.data());
            if (code == kNoSuchIndex || code == kNoSuchEntry)
                break;
            // A failure at index 0 is the call's failure; a later one ends the walk and returns
            // what was already read as success.
            if (code != UPNPCOMMAND_SUCCESS)
                return index == 0 ? statusOf(code) : statusOf(UPNPCOMMAND_SUCCESS);
            PortMapping m;
            m.internalClient = bounded(client);
            m.description = bounded(description);
            std::uint32_t lease = 0;
            const std::string leaseText = bounded(duration);
            // Not checked for trailing text: "3600s" gives 3600, while text without leading digits
            // leaves lease at 0.
            std::from_chars(leaseText.data(), leaseText.data() + leaseText.size(), lease);
            m.leaseSeconds = lease;
            // An entry the router states in a form this program does not read is not one of ours.
            if (!readPort(bounded(externalPort), m.externalPort) || !readPort(bounded(internalPort), m.internalPort) ||
                !readProtocol(bounded(protocol), m.protocol))
                continue;
            // Mappings of other hosts on the LAN are dropped; the match is exact text against the
            // address discover stored.
            if (m.internalClient == lanAddress_)
                mappings.push_back(std::move(m));
        }
        return statusOf(UPNPCOMMAND_SUCCESS);
    }

private:
    // Frees the URLs only while haveUrls_ says the library filled them, then resets every field,
    // so a second call frees nothing.
    void forgetRouter()
    {
        if (haveUrls_)
            FreeUPNPUrls(&urls_);
        haveUrls_ = false;
        // Zeroing after the free leaves no pointers into freed memory in urls_.
        urls_ = UPNPUrls{};
        igd_ = IGDdatas{};
        lanAddress_.clear();
    }

    UPNPUrls urls_{};
    IGDdatas igd_{};
    bool haveUrls_ = false;
    std::string lanAddress_;
#ifdef _WIN32
    bool winsockReady_ = false;
#endif
};

} // namespace

// Each call makes a new mapper with no router; discover must succeed before the other commands do
// anything.
std::unique_ptr<PortMapper> createSystemPortMapper()
{
    return std::make_unique<MiniupnpcPortMapper>();
}
