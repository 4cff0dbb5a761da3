#include "settings/ProxyPort.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxyPortNumber, AcceptsOnlyWholePortsFrom1To65535)
{
    const struct {
        const char* text;
        int port; // 0: refused
    } cases[] = {
        {"8080", 8080}, {"1", 1},   {"65535", 65535}, {" 3128 ", 3128}, {"&H1F90", 8080}, {"0", 0},
        {"65536", 0},   {"-1", 0},  {"99999", 0},     {"80.5", 0},      {"", 0},           {"http", 0},
        {"40000", 40000}, // above the signed 16-bit range, still a port
    };
    for (const auto& c : cases) {
        const std::optional<quint16> port = proxyPortNumber(QString::fromLatin1(c.text));
        if (c.port == 0)
            EXPECT_FALSE(port) << c.text;
        else
            EXPECT_EQ(port, std::optional<quint16>(quint16(c.port))) << c.text;
    }
}

} // namespace
