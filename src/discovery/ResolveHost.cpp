#include "ResolveHost.h"

#include "AddressRules.h"
#include "common/AnsiCodePage.h"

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
// The longest name the resolver accepts; names come from the lobby server, so anything
// longer is refused before it reaches the resolver.
constexpr qsizetype kMaxNameLength = 255;

#ifdef _WIN32
bool socketsReady()
{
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

QString resolveHost(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength || name.contains(QChar(0)) || !socketsReady())
        return QString();
    const QByteArray ansiName = toAnsi(name);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address instead of one per socket type
    addrinfo* found = nullptr;
    if (getaddrinfo(ansiName.constData(), nullptr, &hints, &found) != 0 || !found)
        return QString();

    QString text;
    for (const addrinfo* it = found; it; it = it->ai_next) {
        if (it->ai_family == AF_INET && it->ai_addr && it->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(it->ai_addr);
            const auto* b = reinterpret_cast<const quint8*>(&in->sin_addr);
            text = addressToText(Ipv4Bytes{b[0], b[1], b[2], b[3]});
            break;
        }
    }
    freeaddrinfo(found);
    return text;
}
