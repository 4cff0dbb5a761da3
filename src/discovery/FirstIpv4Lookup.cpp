/*
 * Looks up the first IPv4 address of a name through getaddrinfo and returns its four bytes in
 * dotted order. On Windows the socket library is started once per process before the first lookup;
 * a failed start, an empty name, a name holding NUL or a failed lookup all give nothing.
 */
#include "FirstIpv4Lookup.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#ifdef _MSC_VER
#pragma comment(lib, "ws2_32.lib")
#endif
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace {
#ifdef _WIN32
// Started once for the process and never cleaned up: lookups may run until the very end.
bool socketsReady()
{
    // A function-local static is initialised only once, even when lookups on several threads
    // arrive together.
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}
#else
bool socketsReady() { return true; }
#endif
} // namespace

std::optional<std::array<std::uint8_t, 4>> firstIpv4Address(const std::string& name)
{
    // A NUL inside the name would cut c_str() short, so a different, shorter name would be looked
    // up.
    if (name.empty() || name.find('\0') != std::string::npos || !socketsReady())
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address instead of one per socket type
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    std::optional<std::array<std::uint8_t, 4>> address;
    for (const addrinfo* it = found; it && !address; it = it->ai_next) {
        // The length is checked before the address is read as a sockaddr_in.
        if (it->ai_family == AF_INET && it->ai_addr && it->ai_addrlen >= sizeof(sockaddr_in)) {
            // sin_addr is in network order, so b[0] is the first part of the dotted text.
            const auto* b = reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in*>(it->ai_addr)->sin_addr);
            address = std::array<std::uint8_t, 4>{b[0], b[1], b[2], b[3]};
        }
    }
    // The list is freed on every path that got one from getaddrinfo.
    freeaddrinfo(found);
    return address;
}
