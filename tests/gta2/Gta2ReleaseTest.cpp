// The release table: version text and file length in, release code and label out, whatever
// the user's locale writes as its decimal separator.
#include "gta2/Gta2Release.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Restores the previous default locale on destruction. saved_ is initialised before the
// constructor body runs, so it captures the default in effect before setDefault.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved_); }

private:
    QLocale saved_ = QLocale();
};

// One row: version text and file length in, expected release code and label out.
struct ReleaseCase {
    const char* versionText;
    qint64 length;
    const char* code;
    const char* label; // "" when the label keeps what it showed
};

const ReleaseCase kReleaseTable[] = {
    {"9.6.0.1", 1000000, "0", "9.6"},
    {"9.6.0.0", 1667072, "3", "9.6F"},
    {"9.6.0.0", 1667071, "0", "9.6"},
    {"9.6.0.0", 1667073, "0", "9.6"},
    {"9.60.0.0", 1667072, "3", "9.6F"}, // 9.60 is 9.6
    {"10.30.0.0", 1667072, "1", "10.3"}, // the 9.6F length means nothing for other releases
    {"10.3.0.0", 500, "1", "10.3"},
    {"10.5.0.0", 500, "2", "10.5"},
    {"10.50.2.3", 500, "2", "10.5"},
    {"8.9.0.0", 500, "demo", "8,9"},
    {"11.0.0.0", 500, "-", ""},
    {"9.0.0.0", 500, "-", ""},
    {"96.0.0.0", 500, "-", ""},
    {"0.0.0.0", 500, "-", ""},
    {"-1.6.0.0", 500, "-", ""}, // a major of 65535 read as signed
    {"", 500, "-", ""},
    // The leading number is rounded to one decimal before it is matched.
    {"9.64.0.0", 500, "0", "9.6"},
    {"10.25.0.0", 500, "1", "10.3"},
    {"10.49.0.0", 500, "2", "10.5"},
    {"10.55.0.0", 500, "-", ""},
};

} // namespace

// The separators are ".", "," and U+066B, so reading version text must not depend on the locale.
TEST(Gta2Release, TableHoldsUnderEveryDecimalSeparator)
{
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), // "."
        QLocale(QLocale::German, QLocale::Germany),       // ","
        QLocale(QLocale::Arabic, QLocale::Egypt),         // U+066B, neither "." nor ","
    };
    for (const QLocale& locale : locales) {
        // Restored at the end of each iteration, so no locale leaks into later locales or tests.
        const DefaultLocale scoped(locale);
        for (const ReleaseCase& c : kReleaseTable) {
            SCOPED_TRACE(testing::Message() << locale.name().toStdString() << " " << c.versionText << " length " << c.length);
            EXPECT_EQ(gta2ReleaseFor(QString::fromLatin1(c.versionText), c.length),
                      (Gta2Release{QString::fromLatin1(c.code), QString::fromLatin1(c.label)}));
        }
    }
}

// The locale argument picks the separator; without one the default locale is used, so 8.94 under
// German gives "8,9".
TEST(Gta2Release, OneDecimalInTheLocalesSeparator)
{
    EXPECT_EQ(formatOneDecimal(9.6, QLocale(QLocale::English)), "9.6");
    EXPECT_EQ(formatOneDecimal(9.6, QLocale(QLocale::German)), "9,6");
    EXPECT_EQ(formatOneDecimal(10.0, QLocale(QLocale::French)), "10,0");
    EXPECT_EQ(formatOneDecimal(10.3, QLocale(QLocale::Arabic, QLocale::Egypt)), QString("10") + QChar(0x066B) + "3");
    const DefaultLocale scoped(QLocale(QLocale::German));
    EXPECT_EQ(formatOneDecimal(8.94), "8,9");
}

// Digits with at most one "." are read from the start. "1..2" gives 1, "7,5" stops at the comma
// giving 7, and a leading minus, "" or "abc" gives 0.
TEST(Gta2Release, LeadingDecimalNumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"9.6.0.1", 9.6}, {"10.30.0.0", 10.3}, {"10", 10}, {"10.", 10}, {".5", 0.5},
        {"", 0},          {"abc", 0},          {"-1.6.0.0", 0}, {"1..2", 1}, {"7,5", 7},
        {"32767.32767.1.1", 32767.32767},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingDecimalNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Each 32-bit word splits into high and low 16-bit halves, each read as signed: 0xFFFF is -1,
// 0x8000 is -32768, 0x04D2 is 1234.
TEST(Gta2Release, VersionTextReadsEachHalfAsSigned)
{
    EXPECT_EQ(gta2VersionText({0x00090006, 0x00000001}), "9.6.0.1");
    EXPECT_EQ(gta2VersionText({0x000A001E, 0x04D2FFFF}), "10.30.1234.-1");
    EXPECT_EQ(gta2VersionText({0xFFFF8000, 0x7FFF0000}), "-1.-32768.32767.0");
}
