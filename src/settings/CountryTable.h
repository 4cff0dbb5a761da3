#pragma once
#include <QString>
#include <QStringList>

// Players tell each other their country as a position in one fixed list of names, so the
// list below is a wire format shared by every copy of the program: never insert, remove or
// reorder a name.
constexpr int CountryCount = 240;

// The 240 country names, alphabetical ignoring case; the position is the country's number.
const QStringList& countryNames();

// The code that travels for a country number: upper-case hexadecimal without leading zeros
// ("0" ... "EF"). Negative numbers give their 32-bit two's-complement form ("FFFFFFFF").
QString countryCodeOfIndex(int index);

// The country name preselected for a system nation setting (the Windows geographic nation
// identifier in decimal digits, compared as text), or "unknown".
QString geoNationLookup(const QString& nation);

// The nation identifier of an ISO 3166 two-letter territory code ("US" -> "244"), empty when
// the territory is not one the nation table knows. Lets desktops without a nation setting
// preselect a country from their locale.
QString geoNationOfTerritory(const QString& isoCode);
