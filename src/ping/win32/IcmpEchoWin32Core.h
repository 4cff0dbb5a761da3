#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One echo request through the Windows ICMP helper (iphlpapi), in plain C++ so it builds and is
// tested without Qt. IcmpSendEcho waits for its answer: IcmpEchoWin32.cpp runs it on a pool
// thread.
namespace icmp_win32 {

// An open ICMP helper handle; closed with the object.
class IcmpHandle {
public:
    // Opens one; on failure the object is not valid() and error() is the system's error code.
    IcmpHandle();
    ~IcmpHandle();
    IcmpHandle(const IcmpHandle&) = delete;
    IcmpHandle& operator=(const IcmpHandle&) = delete;

    bool valid() const { return handle_ != nullptr; }
    unsigned long error() const { return error_; }
    void* get() const { return handle_; }

private:
    void* handle_ = nullptr;
    unsigned long error_ = 0;
};

struct EchoOutcome {
    // The round trip in whole milliseconds; nothing when no echo reply came in time, or an
    // error reply (unreachable, time exceeded) came instead.
    std::optional<std::uint32_t> roundTripMs;
    // The helper's status: IP_SUCCESS (0) with an answer, IP_REQ_TIMED_OUT (11010) when none
    // came, otherwise the error reply's or the call's own code.
    unsigned long status = 0;
};

// Sends one echo request carrying `payload` to `target` (host byte order) and waits up to
// timeoutMs for the answer.
EchoOutcome sendEcho(const IcmpHandle& icmp, std::uint32_t target, std::string_view payload, std::uint32_t timeoutMs);

// Why the helper could not be opened, for the user: what failed and what to do.
std::string unavailableMessage(unsigned long error);

} // namespace icmp_win32
