/*
 * Tests the ICMP echo helpers: the Internet checksum, building an echo request, checking an echo
 * reply, and finding the ICMP message inside a received IPv4 packet. Most inputs are made by the
 * helpers below. They turn a real request into the reply the far end would send and wrap it in an
 * IPv4 header. Each refusal test changes one byte of a good message and expects nothing back.
 */
#include "ping/IcmpEchoPacket.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<quint8> bytes(const QByteArray& data)
{
    // Copies byte for byte, so the checksum and parse functions see exactly what the request
    // builder produced.
    return std::vector<quint8>(data.begin(), data.end());
}

std::vector<quint8> hex(const char* digits)
{
    return bytes(QByteArray::fromHex(QByteArray(digits).replace(' ', "")));
}

// An echo reply as the far end sends it back: the request with type 0 and a new checksum.
std::vector<quint8> replyTo(const QByteArray& request)
{
    std::vector<quint8> reply = bytes(request);
    // Type 0 is echo reply. The code byte and the rest of the request stay as they were.
    reply[0] = 0;
    // The checksum is computed over the message with its own field zeroed. Without this the old
    // request checksum would be summed in.
    reply[2] = reply[3] = 0;
    const quint16 checksum = internetChecksum(reply);
    // Stored high byte first, the order the checksum is read back in.
    reply[2] = quint8(checksum >> 8);
    reply[3] = quint8(checksum & 0xFF);
    return reply;
}

// The reply inside a minimal IPv4 header (no options), as a raw socket delivers it.
std::vector<quint8> inIpv4(const std::vector<quint8>& icmp, quint8 protocol = 1)
{
    // The total length field is 16 bits. Messages here are a few dozen bytes, so only the low byte
    // is ever non-zero.
    const size_t total = 20 + icmp.size();
    std::vector<quint8> packet = {0x45, 0, quint8(total >> 8), quint8(total & 0xFF), 0, 0, 0, 0, 64, protocol, 0, 0,
                                  10, 219, 0, 2, 10, 219, 0, 1};
    packet.insert(packet.end(), icmp.begin(), icmp.end());
    return packet;
}
} // namespace

TEST(InternetChecksum, KnownSumsIncludingAnOddLastByte)
{
    // The worked example of RFC 1071: the sum is DDF2, so the checksum is its complement.
    EXPECT_EQ(internetChecksum(hex("0001 f203 f4f5 f6f7")), 0x220D);
    // An odd last byte is padded with a zero on the right, not the left.
    EXPECT_EQ(internetChecksum(hex("0001 f203 f4f5 f6f7 01")), quint16(~(0xDDF2 + 0x0100) & 0xFFFF));
    // Carries out of the top are folded back in.
    EXPECT_EQ(internetChecksum(hex("ffff ffff 0001")), quint16(~0x0001 & 0xFFFF));
    // Nothing to add gives a sum of 0, whose complement is all ones.
    EXPECT_EQ(internetChecksum({}), 0xFFFF);
}

TEST(EchoRequestPacket, HeaderPayloadAndAChecksumThatAddsUp)
{
    const QByteArray packet = echoRequestPacket(0x1234, 0xABCD, "hello");
    EXPECT_EQ(packet.toHex(' '), QByteArray("08 00 f6 2b 12 34 ab cd 68 65 6c 6c 6f"));
    // The checksum over a message that already carries a correct checksum comes out as 0. This is
    // how a receiver checks it.
    EXPECT_EQ(internetChecksum(bytes(packet)), 0);
}

TEST(ParseEchoReply, IdentifierAndSequenceOfAGoodReply)
{
    const auto reply = parseEchoReply(replyTo(echoRequestPacket(0xBEEF, 7, "hello")));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->identifier, 0xBEEF);
    EXPECT_EQ(reply->sequence, 7);
}

TEST(ParseEchoReply, RefusesEverythingThatIsNotAnIntactEchoReply)
{
    const std::vector<quint8> good = replyTo(echoRequestPacket(1, 2, "hello"));
    auto withByte = [&](size_t at, quint8 value) {
        std::vector<quint8> changed = good;
        changed[at] = value;
        return changed;
    };
    const struct {
        const char* why;
        std::vector<quint8> message;
    } cases[] = {
        {"the request itself", bytes(echoRequestPacket(1, 2, "hello"))},
        {"payload damaged on the way", withByte(9, 'E')},
        {"checksum damaged", withByte(2, good[2] ^ 0x40)},
        {"destination unreachable", withByte(0, 3)},
        {"echo reply with a code", withByte(1, 1)},
        {"shorter than a header", std::vector<quint8>(good.begin(), good.begin() + 7)},
        {"empty", {}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parseEchoReply(c.message).has_value()) << c.why;
}

TEST(IcmpMessageInIpv4Packet, FindsTheMessageBehindTheHeaderAndOptions)
{
    const std::vector<quint8> reply = replyTo(echoRequestPacket(1, 2, "hello"));
    const std::vector<quint8> plain = inIpv4(reply);
    const auto found = icmpMessageInIpv4Packet(plain);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(std::vector<quint8>(found->begin(), found->end()), reply);

    // With 4 bytes of options the header is 24 bytes long.
    std::vector<quint8> withOptions = plain;
    // The low nibble is the header length in 32-bit words: 6 words is 24 bytes.
    withOptions[0] = 0x46;
    withOptions.insert(withOptions.begin() + 20, {1, 1, 1, 0});
    // Only the low byte needs updating: 20 + 4 + 13 = 37.
    withOptions[3] = quint8(withOptions.size());
    const auto behindOptions = icmpMessageInIpv4Packet(withOptions);
    ASSERT_TRUE(behindOptions.has_value());
    EXPECT_EQ(std::vector<quint8>(behindOptions->begin(), behindOptions->end()), reply);

    // Bytes past the packet's own length (padding) are not part of the message.
    std::vector<quint8> padded = plain;
    // The total length field still says 33, so the message must be cut at byte 33, not at the end
    // of the vector.
    padded.insert(padded.end(), 6, 0);
    const auto unpadded = icmpMessageInIpv4Packet(padded);
    ASSERT_TRUE(unpadded.has_value());
    EXPECT_EQ(unpadded->size(), reply.size());
}

TEST(IcmpMessageInIpv4Packet, RefusesHeadersThatDoNotFitWhatWasReceived)
{
    const std::vector<quint8> good = inIpv4(replyTo(echoRequestPacket(1, 2, "hello")));
    auto withByte = [&](size_t at, quint8 value) {
        std::vector<quint8> changed = good;
        changed[at] = value;
        return changed;
    };
    const struct {
        const char* why;
        std::vector<quint8> packet;
    } cases[] = {
        {"IPv6 version", withByte(0, 0x65)},
        {"header length below 20 bytes", withByte(0, 0x44)},
        {"header longer than the packet", withByte(0, 0x4F)},
        {"not ICMP", inIpv4(replyTo(echoRequestPacket(1, 2, "hello")), 17)},
        {"total length beyond what was received", withByte(3, quint8(good.size() + 1))},
        {"total length inside the header", withByte(3, 10)},
        {"shorter than a header", std::vector<quint8>(good.begin(), good.begin() + 19)},
        {"empty", {}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(icmpMessageInIpv4Packet(c.packet).has_value()) << c.why;
}
