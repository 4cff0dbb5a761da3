#pragma once
#include "PeVersionReader.h"

#include <QLocale>
#include <QString>

// Which GTA2 release an executable is, told from its file version (and, for 9.6F, its length).
// Only copies of the same release can play together, and the code travels in every game
// announcement, so the codes and labels below are shared with every other copy of the program.
struct Gta2Release {
    // "0" 9.6, "1" 10.3, "2" 10.5, "3" 9.6F, "demo" the 8.9 demo, "-" an unknown release.
    QString code;
    // What the version label shows; empty for an unknown release, whose label keeps its text.
    QString label;
    bool operator==(const Gta2Release&) const = default;
};

// The length that tells the 9.6F executable from other 9.6 ones.
constexpr qint64 kGta2Release96FFileLength = 1667072;

// "major.minor.build.private", each 16-bit half read as a signed number (65535 shows as -1).
QString gta2VersionText(const PeFileVersion& version);

// The decimal number at the start of text: digits, at most one ".", digits; 0 when none.
// "9.6.0.1" gives 9.6 and "10.30.0.0" gives 10.3.
double leadingDecimalNumber(const QString& text);

// value with exactly one digit after the locale's decimal separator ("9.6" or "9,6").
QString formatOneDecimal(double value, const QLocale& locale = QLocale());

// The release of an executable with this version text and file length. The version's
// leading number is rounded to one decimal in the user's locale before it is matched.
Gta2Release gta2ReleaseFor(const QString& versionText, qint64 exeFileLength, const QLocale& locale = QLocale());

// The releases that can play online: 9.6, 10.3, 10.5 and 9.6F (not the demo, not an unknown one).
inline bool canPlayOnline(const QString& releaseCode)
{
    return releaseCode == u"0" || releaseCode == u"1" || releaseCode == u"2" || releaseCode == u"3";
}
