/*
 * Builds and checks ICMP echo messages byte by byte, reading every 16-bit field big-endian.
 * echoRequestPacket and parseEchoReply share internetChecksum: the sender computes it while the
 * checksum field is still zero, and the receiver runs it over the whole message, field included,
 * and expects 0. icmpMessageInIpv4Packet strips the IP header a raw socket delivers before a reply
 * is parsed.
 */
#include "IcmpEchoPacket.h"

namespace {
constexpr quint8 kEchoReply = 0;
constexpr quint8 kEchoRequest = 8;
constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kMinIpv4HeaderSize = 20;
constexpr quint8 kProtocolIcmp = 1;

quint16 readBigEndian16(std::span<const quint8> bytes, size_t at)
{
    return quint16((bytes[at] << 8) | bytes[at + 1]);
}
} // namespace

quint16 internetChecksum(std::span<const quint8> bytes)
{
    quint32 sum = 0;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += readBigEndian16(bytes, i);
    if (i < bytes.size())
        sum += quint32(bytes[i]) << 8; // an odd last byte counts as if padded with a zero
    // Folds carries back into the low 16 bits: bytes FF FF 00 01 sum to 0x10000, fold to 0x0001
    // and complement to 0xFFFE.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum & 0xFFFF);
}

QByteArray echoRequestPacket(quint16 identifier, quint16 sequence, QByteArrayView payload)
{
    // Zero-filled, so the checksum field counts as 0 when the sum is taken over it.
    QByteArray packet(qsizetype(kIcmpHeaderSize), '\0');
    packet[0] = char(kEchoRequest);
    packet[4] = char(identifier >> 8);
    packet[5] = char(identifier & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    packet.append(payload.data(), payload.size());
    const quint16 checksum = internetChecksum(
        std::span(reinterpret_cast<const quint8*>(packet.constData()), size_t(packet.size())));
    packet[2] = char(checksum >> 8);
    packet[3] = char(checksum & 0xFF);
    return packet;
}

std::optional<EchoReplyHeader> parseEchoReply(std::span<const quint8> icmpMessage)
{
    if (icmpMessage.size() < kIcmpHeaderSize)
        return std::nullopt;
    if (icmpMessage[0] != kEchoReply || icmpMessage[1] != 0)
        return std::nullopt;
    if (internetChecksum(icmpMessage) != 0)
        return std::nullopt;
    return EchoReplyHeader{readBigEndian16(icmpMessage, 4), readBigEndian16(icmpMessage, 6)};
}

std::optional<std::span<const quint8>> icmpMessageInIpv4Packet(std::span<const quint8> packet)
{
    if (packet.size() < kMinIpv4HeaderSize)
        return std::nullopt;
    const quint8 version = packet[0] >> 4;
    // The low nibble counts 32-bit words: a first byte of 0x45 means version 4 with a 20-byte
    // header.
    const size_t headerSize = size_t(packet[0] & 0x0F) * 4;
    const size_t totalLength = readBigEndian16(packet, 2);
    if (version != 4 || headerSize < kMinIpv4HeaderSize || packet[9] != kProtocolIcmp)
        return std::nullopt;
    if (totalLength < headerSize || totalLength > packet.size())
        return std::nullopt;
    // Any bytes past the total length are left out.
    return packet.subspan(headerSize, totalLength - headerSize);
}
