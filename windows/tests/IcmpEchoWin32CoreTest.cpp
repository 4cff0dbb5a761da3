// Echo requests through the Windows ICMP helper, run in a network namespace of the test's own
// (run-under-wine.sh --own-network) where 127.0.0.1 answers and $SKELMAR_SILENT_ADDRESS never does.
#include "ping/win32/IcmpEchoWin32Core.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <iphlpapi.h>

using namespace icmp_win32;

namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kTimeoutMs = 1000;
} // namespace

TEST(IcmpEchoWin32, LoopbackAnswersAndASilentAddressTimesOut)
{
    const IcmpHandle icmp;
    ASSERT_TRUE(icmp.valid()) << unavailableMessage(icmp.error());

    const EchoOutcome answered = sendEcho(icmp, kLoopback, "hello", kTimeoutMs);
    EXPECT_EQ(answered.status, static_cast<unsigned long>(IP_SUCCESS));
    ASSERT_TRUE(answered.roundTripMs.has_value());
    EXPECT_LT(*answered.roundTripMs, kTimeoutMs);

    const std::uint32_t silent = test_env::silentAddress();
    ASSERT_NE(silent, 0u) << "SKELMAR_SILENT_ADDRESS is not set: run under run-under-wine.sh --own-network";
    const EchoOutcome unanswered = sendEcho(icmp, silent, "hello", kTimeoutMs);
    EXPECT_FALSE(unanswered.roundTripMs.has_value());
    EXPECT_EQ(unanswered.status, static_cast<unsigned long>(IP_REQ_TIMED_OUT));

    // The handle still works after a time-out.
    EXPECT_TRUE(sendEcho(icmp, kLoopback, "hello", kTimeoutMs).roundTripMs.has_value());
}
