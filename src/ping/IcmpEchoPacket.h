#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>
#include <span>

// ICMP echo messages as bytes on the wire. Nothing here trusts what it reads: every length is
// checked against the bytes actually received before it is used.

// The one's-complement sum of RFC 1071 over the bytes, complemented. Over a message whose
// checksum field is filled in correctly the result is 0.
quint16 internetChecksum(std::span<const quint8> bytes);

// An echo request (type 8) carrying the payload, with its checksum filled in.
QByteArray echoRequestPacket(quint16 identifier, quint16 sequence, QByteArrayView payload);

struct EchoReplyHeader {
    quint16 identifier = 0;
    quint16 sequence = 0;
};

// The identifier and sequence of an echo reply (type 0, code 0) with a valid checksum; nothing
// for any other message, a damaged one or one too short to hold a header.
std::optional<EchoReplyHeader> parseEchoReply(std::span<const quint8> icmpMessage);

// The ICMP message inside an IPv4 packet as a raw socket delivers it (IP header first); nothing
// when the header is not IPv4, does not carry ICMP, or claims more bytes than were received.
std::optional<std::span<const quint8>> icmpMessageInIpv4Packet(std::span<const quint8> packet);
