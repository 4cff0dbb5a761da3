/*
 * Holds the ordered country names whose positions become country codes, plus two constant tables
 * that lead from a Windows nation number or an ISO two-letter territory to a name.
 * countryCodeOfIndex writes a position as upper-case hexadecimal. geoNationOfTerritory turns a
 * territory into a nation number, and geoNationLookup turns a nation number into a name, so the
 * two chain. Each lookup is a linear search that stops at the first matching row. Only a match is
 * turned into an owned QString.
 */
#include "CountryTable.h"

#include <QStringView>
#include <algorithm>
#include <iterator>

namespace {

// A nation row pairs the nation number, kept as decimal text, with a display name. Both are views
// of string literals, so the array can be constexpr and lives for the whole program. Each name is
// spelled exactly as an entry of countryNames(). Row order does not matter to the lookup, provided
// no number repeats.
struct NationRow {
    // Compared exactly with the caller's text: "94" finds Germany, but "094" or " 94" finds
    // nothing.
    QStringView nation;
    // The name returned to the caller; geoNationLookup copies it into a QString.
    QStringView name;
};

// Windows geographic nation identifiers that preselect a country. Only these nations are
// known; every other identifier leaves the choice to the user.
constexpr NationRow GeoNations[] = {
    {u"6", u"Albania"},
    {u"11", u"Argentina"},
    {u"12", u"Australia"},
    {u"14", u"Austria"},
    {u"23", u"Bangladesh"},
    {u"29", u"Belarus"},
    {u"21", u"Belgium"},
    {u"26", u"Bolivia"},
    {u"32", u"Brazil"},
    {u"35", u"Bulgaria"},
    {u"39", u"Canada"},
    {u"46", u"Chile"},
    {u"45", u"China"},
    {u"51", u"Colombia"},
    {u"75", u"Czech Republic"},
    {u"61", u"Denmark"},
    {u"66", u"Ecuador"},
    {u"70", u"Estonia"},
    {u"77", u"Finland"},
    {u"84", u"France"},
    {u"76", u"French Guiana"},
    {u"88", u"Georgia"},
    {u"94", u"Germany"},
    {u"98", u"Greece"},
    {u"109", u"Hungary"},
    {u"110", u"Iceland"},
    {u"113", u"India"},
    {u"111", u"Indonesia"},
    {u"68", u"Ireland"},
    {u"118", u"Italy"},
    {u"122", u"Japan"},
    {u"140", u"Latvia"},
    {u"145", u"Liechtenstein"},
    {u"141", u"Lithuania"},
    {u"147", u"Luxembourg"},
    {u"167", u"Malaysia"},
    {u"166", u"Mexico"},
    {u"131", u"Korea (North)"},
    {u"177", u"Norway"},
    {u"185", u"Paraguay"},
    {u"187", u"Peru"},
    {u"191", u"Poland"},
    {u"193", u"Portugal"},
    {u"200", u"Romania"},
    {u"203", u"Russia"},
    {u"143", u"Slovakia"},
    {u"212", u"Slovenia"},
    {u"209", u"South Africa"},
    {u"134", u"Korea (South)"},
    {u"217", u"Spain"},
    {u"181", u"Suriname"},
    {u"221", u"Sweden"},
    {u"223", u"Switzerland"},
    {u"176", u"Netherlands"},
    {u"235", u"Turkey"},
    {u"241", u"Ukraine"},
    {u"242", u"United Kingdom"},
    {u"244", u"United States"},
    {u"246", u"Uruguay"},
    {u"249", u"Venezuela"},
};

// A territory row maps an ISO code to a nation number from the nation table rather than straight
// to a name, so each name is kept in one place. A number missing from the nation table makes the
// chained lookup answer "unknown".
struct TerritoryRow {
    // Stored in upper case, but the lookup ignores case, so "gb" and "GB" both give "242".
    QStringView iso;
    // Must match a nation row's number exactly as written there, with no leading zeros.
    QStringView nation;
};

// The same nations by their ISO 3166 two-letter code, for desktops that state a locale
// instead of a nation number.
constexpr TerritoryRow TerritoryNations[] = {
    {u"AL", u"6"},
    {u"AR", u"11"},
    {u"AT", u"14"},
    {u"AU", u"12"},
    {u"BD", u"23"},
    {u"BE", u"21"},
    {u"BG", u"35"},
    {u"BO", u"26"},
    {u"BR", u"32"},
    {u"BY", u"29"},
    {u"CA", u"39"},
    {u"CH", u"223"},
    {u"CL", u"46"},
    {u"CN", u"45"},
    {u"CO", u"51"},
    {u"CZ", u"75"},
    {u"DE", u"94"},
    {u"DK", u"61"},
    {u"EC", u"66"},
    {u"EE", u"70"},
    {u"ES", u"217"},
    {u"FI", u"77"},
    {u"FR", u"84"},
    {u"GB", u"242"},
    {u"GE", u"88"},
    {u"GF", u"76"},
    {u"GR", u"98"},
    {u"HU", u"109"},
    {u"ID", u"111"},
    {u"IE", u"68"},
    {u"IN", u"113"},
    {u"IS", u"110"},
    {u"IT", u"118"},
    {u"JP", u"122"},
    {u"KP", u"131"},
    {u"KR", u"134"},
    {u"LI", u"145"},
    {u"LT", u"141"},
    {u"LU", u"147"},
    {u"LV", u"140"},
    {u"MX", u"166"},
    {u"MY", u"167"},
    {u"NL", u"176"},
    {u"NO", u"177"},
    {u"PE", u"187"},
    {u"PL", u"191"},
    {u"PT", u"193"},
    {u"PY", u"185"},
    {u"RO", u"200"},
    {u"RU", u"203"},
    {u"SE", u"221"},
    {u"SI", u"212"},
    {u"SK", u"143"},
    {u"SR", u"181"},
    {u"TR", u"235"},
    {u"UA", u"241"},
    {u"US", u"244"},
    {u"UY", u"246"},
    {u"VE", u"249"},
    {u"ZA", u"209"},
};

} // namespace

const QStringList& countryNames()
{
    // A function-local static, built once on first call and then shared. The position of each name
    // is its country code, so inserting, removing or reordering entries changes the code of every
    // country after that point. For example, Afghanistan at position 0 travels as "0" and Albania
    // at position 1 as "1".
    static const QStringList names = {
        QStringLiteral("Afghanistan"), QStringLiteral("Albania"), QStringLiteral("Algeria"),
        QStringLiteral("American Samoa"), QStringLiteral("Andorra"), QStringLiteral("Angola"),
        QStringLiteral("Anguilla"), QStringLiteral("Antarctica"), QStringLiteral("Antigua and Barbuda"),
        QStringLiteral("Argentina"), QStringLiteral("Armenia"), QStringLiteral("Aruba"),
        QStringLiteral("Australia"), QStringLiteral("Austria"), QStringLiteral("Azerbaijan"),
        QStringLiteral("Bahamas"), QStringLiteral("Bahrain"), QStringLiteral("Bangladesh"),
        QStringLiteral("Barbados"), QStringLiteral("Belarus"), QStringLiteral("Belgium"),
        QStringLiteral("Belize"), QStringLiteral("Benin"), QStringLiteral("Bermuda"),
        QStringLiteral("Bhutan"), QStringLiteral("Bolivia"), QStringLiteral("Bosnia and Herzegovina"),
        QStringLiteral("Botswana"), QStringLiteral("Bouvet Island"), QStringLiteral("Brazil"),
        QStringLiteral("British Indian Ocean Territory"), QStringLiteral("Brunei"),
        QStringLiteral("Bulgaria"), QStringLiteral("Burkina Faso"), QStringLiteral("Burundi"),
        QStringLiteral("Cambodia"), QStringLiteral("Cameroon"), QStringLiteral("Canada"),
        QStringLiteral("Cape Verde"), QStringLiteral("Cayman Islands"),
        QStringLiteral("Central African Republic"), QStringLiteral("Chad"), QStringLiteral("Chile"),
        QStringLiteral("China"), QStringLiteral("Christmas Island"),
        QStringLiteral("Cocos (Keeling) Islands"), QStringLiteral("Colombia"), QStringLiteral("Comoros"),
        QStringLiteral("Congo"), QStringLiteral("Cook Islands"), QStringLiteral("Costa Rica"),
        QStringLiteral("Cote D'Ivoire (Ivory Coast)"), QStringLiteral("Croatia"), QStringLiteral("Cuba"),
        QStringLiteral("Cyprus"), QStringLiteral("Czech Republic"),
        QStringLiteral("Democratic Republic of the Congo"), QStringLiteral("Denmark"),
        QStringLiteral("Djibouti"), QStringLiteral("Dominica"), QStringLiteral("Dominican Republic"),
        QStringLiteral("Ecuador"), QStringLiteral("Egypt"), QStringLiteral("El Salvador"),
        QStringLiteral("Equatorial Guinea"), QStringLiteral("Eritrea"), QStringLiteral("Estonia"),
        QStringLiteral("Ethiopia"), QStringLiteral("Falkland Island (Islas Malvinas)"),
        QStringLiteral("Faroe Islands"), QStringLiteral("Fiji"), QStringLiteral("Finland"),
        QStringLiteral("France"), QStringLiteral("French Guiana"), QStringLiteral("French Polynesia"),
        QStringLiteral("French Southern Territories"), QStringLiteral("Gabon"), QStringLiteral("Gambia"),
        QStringLiteral("Georgia"), QStringLiteral("Germany"), QStringLiteral("Ghana"),
        QStringLiteral("Gibraltar"), QStringLiteral("Greece"), QStringLiteral("Greenland"),
        QStringLiteral("Grenada"), QStringLiteral("Guadeloupe"), QStringLiteral("Guam"),
        QStringLiteral("Guatemala"), QStringLiteral("Guinea"), QStringLiteral("Guinea-Bissau"),
        QStringLiteral("Guyana"), QStringLiteral("Haiti"), QStringLiteral("Heard and McDonald Islands"),
        QStringLiteral("Honduras"), QStringLiteral("Hong Kong"), QStringLiteral("Horn of Africa"),
        QStringLiteral("Hungary"), QStringLiteral("Iceland"), QStringLiteral("India"),
        QStringLiteral("Indonesia"), QStringLiteral("Iran"), QStringLiteral("Iraq"),
        QStringLiteral("Ireland"), QStringLiteral("Israel"), QStringLiteral("Italy"),
        QStringLiteral("Jamaica"), QStringLiteral("Japan"), QStringLiteral("Jordan"),
        QStringLiteral("Kazakhstan"), QStringLiteral("Kenya"), QStringLiteral("Kiribati"),
        QStringLiteral("Korea (North)"), QStringLiteral("Korea (South)"), QStringLiteral("Kuwait"),
        QStringLiteral("Kyrgyzstan"), QStringLiteral("Laos"), QStringLiteral("Latvia"),
        QStringLiteral("Lebanon"), QStringLiteral("Lesotho"), QStringLiteral("Liberia"),
        QStringLiteral("Libya"), QStringLiteral("Liechtenstein"), QStringLiteral("Lithuania"),
        QStringLiteral("Luxembourg"), QStringLiteral("Macau"), QStringLiteral("Macedonia"),
        QStringLiteral("Madagascar"), QStringLiteral("Malawi"), QStringLiteral("Malaysia"),
        QStringLiteral("Maldives"), QStringLiteral("Mali"), QStringLiteral("Malta"),
        QStringLiteral("Marshall Islands"), QStringLiteral("Martinique"), QStringLiteral("Mauritania"),
        QStringLiteral("Mauritius"), QStringLiteral("Mayotte"), QStringLiteral("Mexico"),
        QStringLiteral("Micronesia"), QStringLiteral("Moldova"), QStringLiteral("Monaco"),
        QStringLiteral("Mongolia"), QStringLiteral("Montserrat"), QStringLiteral("Morocco"),
        QStringLiteral("Mozambique"), QStringLiteral("Myanmar"), QStringLiteral("Namibia"),
        QStringLiteral("Nauru"), QStringLiteral("Nepal"), QStringLiteral("Netherlands"),
        QStringLiteral("Netherlands Antilles"), QStringLiteral("New Caledonia"),
        QStringLiteral("New Zealand"), QStringLiteral("Nicaragua"), QStringLiteral("Niger"),
        QStringLiteral("Nigeria"), QStringLiteral("Niue"), QStringLiteral("Norfolk Island"),
        QStringLiteral("Northern Mariana Islands"), QStringLiteral("Norway"), QStringLiteral("Oman"),
        QStringLiteral("Pakistan"), QStringLiteral("Palau"), QStringLiteral("Palestinian Territory"),
        QStringLiteral("Panama"), QStringLiteral("Papua New Guinea"), QStringLiteral("Paraguay"),
        QStringLiteral("Peru"), QStringLiteral("Philippines"), QStringLiteral("Pitcairn Islands"),
        QStringLiteral("Poland"), QStringLiteral("Portugal"), QStringLiteral("Puerto Rico"),
        QStringLiteral("Qatar"), QStringLiteral("Reunion"), QStringLiteral("Romania"),
        QStringLiteral("Russia"), QStringLiteral("Rwanda"),
        QStringLiteral("S. Georgia and S. Sandwich Isls."), QStringLiteral("Saint Helena"),
        QStringLiteral("Saint Kitts and Nevis"), QStringLiteral("Saint Lucia"),
        QStringLiteral("Saint Pierre and Miquelon"), QStringLiteral("Saint Vincent and The Grenadines"),
        QStringLiteral("Samoa"), QStringLiteral("San Marino"), QStringLiteral("Sao Tome and Principe"),
        QStringLiteral("Saudi Arabia"), QStringLiteral("Senegal"), QStringLiteral("Serbia and Montenegro"),
        QStringLiteral("Seychelles"), QStringLiteral("Sierra Leone"), QStringLiteral("Singapore"),
        QStringLiteral("Slovakia"), QStringLiteral("Slovenia"), QStringLiteral("Solomon Islands"),
        QStringLiteral("Somalia"), QStringLiteral("South Africa"), QStringLiteral("Spain"),
        QStringLiteral("Sri Lanka"), QStringLiteral("Sudan"), QStringLiteral("Suriname"),
        QStringLiteral("Svalbard and Jan Mayen Islands"), QStringLiteral("Swaziland"),
        QStringLiteral("Sweden"), QStringLiteral("Switzerland"), QStringLiteral("Syria"),
        QStringLiteral("Taiwan"), QStringLiteral("Tajikistan"), QStringLiteral("Thailand"),
        QStringLiteral("Timor-Leste"), QStringLiteral("Togo"), QStringLiteral("Tokelau"),
        QStringLiteral("Tonga"), QStringLiteral("Trinidad and Tobago"), QStringLiteral("Tunisia"),
        QStringLiteral("Turkey"), QStringLiteral("Turkmenistan"), QStringLiteral("Turks and Caicos Islands"),
        QStringLiteral("Tuvalu"), QStringLiteral("Uganda"), QStringLiteral("Ukraine"),
        QStringLiteral("United Arab Emirates"), QStringLiteral("United Kingdom"),
        QStringLiteral("United Republic of Tanzania"), QStringLiteral("United States"),
        QStringLiteral("Uruguay"), QStringLiteral("US Minor Outlying Islands"), QStringLiteral("Uzbekistan"),
        QStringLiteral("Vanuatu"), QStringLiteral("Vatican City State (Holy See)"),
        QStringLiteral("Venezuela"), QStringLiteral("Vietnam"), QStringLiteral("Virgin Islands (British)"),
        QStringLiteral("Virgin Islands (US)"), QStringLiteral("Wallis and Futuna Islands"),
        QStringLiteral("Western Sahara"), QStringLiteral("Yemen"), QStringLiteral("Zambia"),
        QStringLiteral("Zimbabwe"),
    };
    // Returned by reference, so callers read the single list without copying it.
    return names;
}

QString countryCodeOfIndex(int index)
{
    // The index is reinterpreted as an unsigned 32-bit value before it is printed in upper-case
    // hexadecimal, with no leading zeros. So 225 gives "E1", 10 gives "A", and -1 gives
    // "FFFFFFFF".
    return QString::number(quint32(qint32(index)), 16).toUpper();
}

QString geoNationLookup(const QString& nation)
{
    // Linear search over the nation rows; each comparison is exact, case included, and the first
    // match wins.
    const auto row = std::find_if(std::begin(GeoNations), std::end(GeoNations),
                                  [&](const NationRow& r) { return r.nation == nation; });
    // Any number not in the table, empty text included, gives the literal word "unknown" rather
    // than an empty string.
    return row != std::end(GeoNations) ? row->name.toString() : QStringLiteral("unknown");
}

QString geoNationOfTerritory(const QString& isoCode)
{
    // Case-insensitive whole-string compare: a lower-case code from a locale still matches, but
    // "G" or "GBR" match nothing.
    const auto row = std::find_if(std::begin(TerritoryNations), std::end(TerritoryNations),
                                  [&](const TerritoryRow& r) { return r.iso.compare(isoCode, Qt::CaseInsensitive) == 0; });
    // Empty when the code is not in the table. Passing that empty text on to geoNationLookup gives
    // "unknown".
    return row != std::end(TerritoryNations) ? row->nation.toString() : QString();
}
