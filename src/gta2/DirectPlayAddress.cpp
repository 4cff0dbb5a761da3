/*
 * Builds the raw DirectPlay address bytes for a TCP/IP join: a total-size element, a
 * service-provider element naming TCP/IP, then the host address as UTF-16LE text ending in a NUL.
 */
#include "DirectPlayAddress.h"

namespace {
void appendUint32(QByteArray& out, quint32 n)
{
    // Least significant byte first: 16 is written as 10 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((n >> shift) & 0xFF));
}

// Everything before the address text: the three element GUIDs, their size fields and the
// TCP/IP provider GUID.
constexpr qsizetype kFixedBytes = 80;
} // namespace

QByteArray directplay::guidBytes(const Guid& guid)
{
    return QByteArray(reinterpret_cast<const char*>(guid.data()), qsizetype(guid.size()));
}

QByteArray utf16WithNul(const QString& text)
{
    QByteArray out;
    out.reserve(2 * text.size() + 2);
    for (QChar c : text) {
        // Each 16-bit unit is written low byte first; a surrogate pair goes out as two units.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    out.append(2, '\0');
    return out;
}

QByteArray directPlayAddress(const QString& joinAddress)
{
    const QByteArray host = utf16WithNul(joinAddress);
    QByteArray out;
    out.reserve(kFixedBytes + host.size());

    out.append(directplay::guidBytes(directplay::kTotalSize));
    appendUint32(out, 4);
    appendUint32(out, quint32(kFixedBytes + host.size()));

    out.append(directplay::guidBytes(directplay::kServiceProvider));
    appendUint32(out, 16);
    out.append(directplay::guidBytes(directplay::kTcpIpProvider));

    out.append(directplay::guidBytes(directplay::kINetW));
    appendUint32(out, quint32(host.size()));
    out.append(host);
    return out;
}
