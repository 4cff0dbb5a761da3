/*
 * Checks the bytes that directPlayAddress and utf16WithNul build from an IP address text, once
 * against a hand-written 98-byte buffer and once against sizes that follow from the text's length.
 * Two helpers turn spaced hex into bytes and read one little-endian 32-bit field, so whole buffers
 * and single fields can both be compared.
 */
#include "gta2/DirectPlayAddress.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(QByteArray(digits).replace(' ', ""));
}

// Builds the value from the byte at offset+3 down to the one at offset, so the field is
// little-endian: 62 00 00 00 gives 98.
quint32 uint32At(const QByteArray& bytes, qsizetype offset)
{
    quint32 n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | quint8(bytes.at(offset + i));
    return n;
}
} // namespace

TEST(Utf16WithNul, LittleEndianCodeUnitsAndOneNulCharacter)
{
    EXPECT_EQ(utf16WithNul(QString()), hex("0000"));
    // Each character is one 16-bit code unit stored low byte first ('1' is 0x0031, written 31 00),
    // and the text ends in a single two-byte zero.
    EXPECT_EQ(utf16WithNul("10.0.0.1"), hex("3100 3000 2E00 3000 2E00 3000 2E00 3100 0000"));
    EXPECT_EQ(utf16WithNul(QStringLiteral("r\u00e9\u20ac")), hex("7200 E900 AC20 0000"));
}

TEST(DirectPlayAddress, TenZeroZeroOneInFull)
{
    // The GUIDs in their in-memory order, written out by hand from their text forms:
    // {1318F560-912C-11D0-9DAA-00A0C90A43CB}, {07D916C0-E0AF-11CF-9C4E-00A0C905425E},
    // {36E95EE0-8577-11CF-960C-0080C7534E82}, {E63232A0-9DBF-11D0-9CC1-00A0C905425E}.
    const QByteArray expected = hex(
        "60F51813 2C91 D011 9DAA 00A0C90A43CB" "04000000" "62000000"
        "C016D907 AFE0 CF11 9C4E 00A0C905425E" "10000000"
        "E05EE936 7785 CF11 960C 0080C7534E82"
        "A03232E6 BF9D D011 9CC1 00A0C905425E" "12000000"
        "3100 3000 2E00 3000 2E00 3000 2E00 3100 0000");
    // 80 bytes ahead of the text plus 18 text bytes: eight characters at two bytes each and a
    // two-byte terminator.
    ASSERT_EQ(expected.size(), 98);
    EXPECT_EQ(directPlayAddress("10.0.0.1").toHex(' '), expected.toHex(' '));
}

TEST(DirectPlayAddress, SizesFollowTheAddressLength)
{
    struct Case {
        const char* address;
        quint32 total;
    };
    for (const Case& c : {Case{"192.168.0.10", 106}, Case{"1.2.3.4", 96}, Case{"255.255.255.255", 112}}) {
        const QByteArray bytes = directPlayAddress(QString::fromLatin1(c.address));
        const quint32 textBytes = 2 * quint32(qstrlen(c.address)) + 2;
        ASSERT_EQ(quint32(bytes.size()), c.total) << c.address;
        EXPECT_EQ(uint32At(bytes, 20), c.total) << c.address;
        EXPECT_EQ(uint32At(bytes, 76), textBytes) << c.address;
        EXPECT_EQ(bytes.mid(80), utf16WithNul(QString::fromLatin1(c.address))) << c.address;
        EXPECT_EQ(bytes.left(20), directPlayAddress("10.0.0.1").left(20)) << c.address;
        EXPECT_EQ(bytes.mid(24, 52), directPlayAddress("10.0.0.1").mid(24, 52)) << c.address;
    }
}
