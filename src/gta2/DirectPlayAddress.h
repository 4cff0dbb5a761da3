#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>

// GTA2 keeps DirectPlay's connection choice as raw DirectPlay address bytes. The GUIDs below
// are DirectPlay's published identifiers, each in the standard in-memory byte order of a
// GUID (first three fields little-endian, the last eight bytes as written).
namespace directplay {
using Guid = std::array<quint8, 16>;

// DPAID_TotalSize {1318F560-912C-11D0-9DAA-00A0C90A43CB}
inline constexpr Guid kTotalSize = {0x60, 0xF5, 0x18, 0x13, 0x2C, 0x91, 0xD0, 0x11,
                                    0x9D, 0xAA, 0x00, 0xA0, 0xC9, 0x0A, 0x43, 0xCB};
// DPAID_ServiceProvider {07D916C0-E0AF-11CF-9C4E-00A0C905425E}
inline constexpr Guid kServiceProvider = {0xC0, 0x16, 0xD9, 0x07, 0xAF, 0xE0, 0xCF, 0x11,
                                          0x9C, 0x4E, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E};
// DPSPGUID_TCPIP {36E95EE0-8577-11CF-960C-0080C7534E82}
inline constexpr Guid kTcpIpProvider = {0xE0, 0x5E, 0xE9, 0x36, 0x77, 0x85, 0xCF, 0x11,
                                        0x96, 0x0C, 0x00, 0x80, 0xC7, 0x53, 0x4E, 0x82};
// DPAID_INetW {E63232A0-9DBF-11D0-9CC1-00A0C905425E}
inline constexpr Guid kINetW = {0xA0, 0x32, 0x32, 0xE6, 0xBF, 0x9D, 0xD0, 0x11,
                                0x9C, 0xC1, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E};

QByteArray guidBytes(const Guid& guid);
} // namespace directplay

// The text as UTF-16LE code units followed by one NUL character: 2L + 2 bytes.
QByteArray utf16WithNul(const QString& text);

// The DirectPlay address that points TCP/IP at `joinAddress`: total size, service provider
// and host address elements, 82 + 2L bytes, sizes as 32-bit little-endian numbers.
QByteArray directPlayAddress(const QString& joinAddress);
