/*
 * Tests Variant's conversions. An empty Variant acts as empty text and as zero, and integers print
 * as plain decimal text. Strict numeric conversion accepts spaces, signs, decimals, exponents and
 * &H hex, and throws TypeMismatch otherwise. The tests also cover leadingNumber reading only a
 * numeric prefix, toInt32 rounding half to even with a range check, and byte arrays having no text
 * form.
 */
#include "common/AppError.h"
#include "common/Variant.h"

#include <gtest/gtest.h>

TEST(Variant, EmptyActsAsEmptyTextAndZero)
{
    const Variant empty;
    EXPECT_TRUE(empty == QString());
    EXPECT_TRUE(empty == QStringLiteral(""));
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.toNumber(), 0);
    EXPECT_EQ(empty.toText(), QString());
}

TEST(Variant, NumbersBecomePlainDecimalText)
{
    EXPECT_EQ(Variant::fromInt32(1).toText(), "1");
    EXPECT_EQ(Variant::fromInt32(-1).toText(), "-1");
    EXPECT_EQ(Variant::fromInt16(-32768).toText(), "-32768");
    EXPECT_EQ(Variant::fromByte(255).toText(), "255");
    EXPECT_EQ(Variant::fromInt32(240).length(), 3);
}

TEST(Variant, StrictNumberConversion)
{
    struct Case {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"12", true, 12},       {" 12 ", true, 12}, {"-1", true, -1},     {"1.5", true, 1.5},
        {"&HFF", true, 255},    {"&HFFFF", true, -1}, {"1e3", true, 1000}, {"", false, 0},
        {"abc", false, 0},      {"5abc", false, 0},  {"1.2.3", false, 0}, {"-", false, 0},
        {"FFFFFFFF", false, 0}, {".5", true, 0.5},
    };
    for (const Case& c : cases) {
        const Variant v(QString::fromLatin1(c.text));
        EXPECT_EQ(v.isNumeric(), c.numeric) << c.text;
        if (c.numeric) {
            EXPECT_DOUBLE_EQ(v.toNumber(), c.value) << c.text;
        } else {
            try {
                // The result is ignored: conversion must throw, so falling through to ADD_FAILURE
                // marks a case that should have failed.
                v.toNumber();
                ADD_FAILURE() << c.text << " converted";
            } catch (const AppError& e) {
                EXPECT_EQ(e.number(), AppError::TypeMismatch) << c.text;
            }
        }
    }
}

TEST(Variant, LeadingNumberTakesWhatStartsTheText)
{
    EXPECT_EQ(Variant("5abc").leadingNumber(), 5);
    EXPECT_EQ(Variant("abc").leadingNumber(), 0);
    EXPECT_EQ(Variant("  -12x").leadingNumber(), -12);
    EXPECT_EQ(Variant("225").leadingNumber(), 225);
    EXPECT_EQ(Variant().leadingNumber(), 0);
}

TEST(Variant, WholeNumberRoundsHalfToEvenAndChecksRange)
{
    // Ties go to the even neighbour: 2.5 gives 2, while 3.5 gives 4.
    EXPECT_EQ(Variant("2.5").toInt32(), 2);
    EXPECT_EQ(Variant("3.5").toInt32(), 4);
    // 99999999999 lies beyond the 32-bit range, so the conversion throws instead of wrapping.
    EXPECT_THROW(Variant("99999999999").toInt32(), AppError);
}

TEST(Variant, ByteArraysHaveNoTextForm)
{
    const Variant bytes = Variant::fromBytes(QByteArray("\x01\x02", 2));
    EXPECT_EQ(bytes.length(), 2);
    EXPECT_THROW(bytes.toText(), AppError);
    // Unlike an empty Variant, a byte array does not compare equal to empty text.
    EXPECT_FALSE(bytes == QString());
}
