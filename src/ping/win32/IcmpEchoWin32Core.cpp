/*
 * Wraps the Windows ICMP helper in three pieces. IcmpHandle opens the helper's handle and closes
 * it with the object. sendEcho makes one blocking echo request through that handle and turns the
 * first reply record into an EchoOutcome. unavailableMessage builds the user's text for when the
 * handle could not be opened.
 */
#include "IcmpEchoWin32Core.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <vector>

namespace icmp_win32 {
namespace {

// IPAddr holds the address in network byte order.
IPAddr networkOrder(std::uint32_t hostOrder)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(hostOrder >> 24), static_cast<unsigned char>(hostOrder >> 16),
                                    static_cast<unsigned char>(hostOrder >> 8), static_cast<unsigned char>(hostOrder)};
    IPAddr address = 0;
    std::copy(std::begin(bytes), std::end(bytes), reinterpret_cast<unsigned char*>(&address));
    return address;
}

} // namespace

IcmpHandle::IcmpHandle()
{
    const HANDLE handle = IcmpCreateFile();
    // Either failure value leaves handle_ null, so valid() is false and the destructor closes
    // nothing.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        error_ = GetLastError();
    else
        handle_ = handle;
}

IcmpHandle::~IcmpHandle()
{
    if (handle_)
        IcmpCloseHandle(handle_);
}

EchoOutcome sendEcho(const IcmpHandle& icmp, std::uint32_t target, std::string_view payload, std::uint32_t timeoutMs)
{
    EchoOutcome outcome;
    if (!icmp.valid()) {
        outcome.status = ERROR_INVALID_HANDLE;
        return outcome;
    }
    // The reply record, the echoed payload and what an ICMP error message adds.
    const DWORD replySize = DWORD(std::max<size_t>(280, sizeof(ICMP_ECHO_REPLY) + payload.size() + 8));
    std::vector<unsigned char> reply(replySize, 0);
    std::vector<char> request(payload.begin(), payload.end());
    const DWORD replies = IcmpSendEcho(icmp.get(), networkOrder(target), request.data(), WORD(request.size()), nullptr,
                                       reply.data(), replySize, timeoutMs);
    // Zero replies covers both a failed call and a time-out; the code then comes from
    // GetLastError.
    if (replies == 0) {
        outcome.status = GetLastError();
        return outcome;
    }
    const auto* record = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
    outcome.status = record->Status;
    // Only IP_SUCCESS yields a round trip; an error reply keeps its status with no time.
    if (record->Status == IP_SUCCESS)
        outcome.roundTripMs = record->RoundTripTime;
    return outcome;
}

std::string unavailableMessage(unsigned long error)
{
    return "Pings are not possible on this computer: the ICMP service could not be opened (Windows error "
        + std::to_string(error) + "). Ping times show as \"-\"; restart Skelmar to try again.";
}

} // namespace icmp_win32
