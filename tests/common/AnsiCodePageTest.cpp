#include "common/AnsiCodePage.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, RoundTripsEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QByteArray back = toAnsi(fromAnsi(all));
    // The five bytes Windows-1252 leaves undefined map to themselves and back.
    EXPECT_EQ(back, all);
}

TEST(AnsiCodePage, MapsTheWindowsCharacters)
{
    EXPECT_EQ(toAnsi(QStringLiteral("GTA2 en r\u00e9seau")), QByteArray("GTA2 en r\xe9seau"));
    EXPECT_EQ(toAnsi(QStringLiteral("\u20ac")), QByteArray("\x80"));
    EXPECT_EQ(fromAnsi(QByteArray("\x80\x99")), QStringLiteral("\u20ac\u2122"));
    EXPECT_EQ(toAnsi(QStringLiteral("\u4e2d")), QByteArray("?")); // outside the code page
}
