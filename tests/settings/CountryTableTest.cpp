#include "settings/CountryTable.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The position of a name is what players send each other, so the whole list is pinned: a
// name changed, added, dropped or moved changes this fingerprint.
TEST(CountryTable, NameListIsTheFixedWireOrder)
{
    const QStringList& names = countryNames();
    ASSERT_EQ(names.size(), 240);
    EXPECT_EQ(QCryptographicHash::hash(names.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex(),
              "f1e36532abc16eb28a8653657ce7df2db69143017dd406fd1e548e57b4dffd8b");

    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 240) << "a name occurs twice";
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].compare(names[i], Qt::CaseInsensitive), 0) << "out of order at " << i;
}

TEST(CountryTable, NamesKeepTheirExactPunctuation)
{
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {0, "Afghanistan"},
        {45, "Cocos (Keeling) Islands"},
        {51, "Cote D'Ivoire (Ivory Coast)"},
        {68, "Falkland Island (Islas Malvinas)"},
        {178, "S. Georgia and S. Sandwich Isls."},
        {210, "Timor-Leste"},
        {225, "United States"},
        {227, "US Minor Outlying Islands"},
        {230, "Vatican City State (Holy See)"},
        {234, "Virgin Islands (US)"},
        {239, "Zimbabwe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countryNames().at(c.index), QString::fromUtf8(c.name)) << c.index;
}

TEST(CountryTable, CodeIsUpperCaseHexWithoutLeadingZeros)
{
    const struct {
        int index;
        const char* code;
    } cases[] = {{0, "0"}, {9, "9"}, {10, "A"}, {15, "F"}, {16, "10"}, {225, "E1"}, {239, "EF"}, {-1, "FFFFFFFF"}};
    for (const auto& c : cases)
        EXPECT_EQ(countryCodeOfIndex(c.index), QString::fromLatin1(c.code)) << c.index;
}

struct NationRow {
    const char* nation;
    const char* name;
    int index;
    const char* code;
};

// Every row of the nation table, with the position and code the name must have.
const NationRow NationTable[] = {
    {"6", "Albania", 1, "1"},           {"11", "Argentina", 9, "9"},         {"12", "Australia", 12, "C"},
    {"14", "Austria", 13, "D"},         {"23", "Bangladesh", 17, "11"},      {"29", "Belarus", 19, "13"},
    {"21", "Belgium", 20, "14"},        {"26", "Bolivia", 25, "19"},         {"32", "Brazil", 29, "1D"},
    {"35", "Bulgaria", 32, "20"},       {"39", "Canada", 37, "25"},          {"46", "Chile", 42, "2A"},
    {"45", "China", 43, "2B"},          {"51", "Colombia", 46, "2E"},        {"75", "Czech Republic", 55, "37"},
    {"61", "Denmark", 57, "39"},        {"66", "Ecuador", 61, "3D"},         {"70", "Estonia", 66, "42"},
    {"77", "Finland", 71, "47"},        {"84", "France", 72, "48"},          {"76", "French Guiana", 73, "49"},
    {"88", "Georgia", 78, "4E"},        {"94", "Germany", 79, "4F"},         {"98", "Greece", 82, "52"},
    {"109", "Hungary", 96, "60"},       {"110", "Iceland", 97, "61"},        {"113", "India", 98, "62"},
    {"111", "Indonesia", 99, "63"},     {"68", "Ireland", 102, "66"},        {"118", "Italy", 104, "68"},
    {"122", "Japan", 106, "6A"},        {"140", "Latvia", 116, "74"},        {"145", "Liechtenstein", 121, "79"},
    {"141", "Lithuania", 122, "7A"},    {"147", "Luxembourg", 123, "7B"},    {"167", "Malaysia", 128, "80"},
    {"166", "Mexico", 137, "89"},       {"131", "Korea (North)", 111, "6F"}, {"177", "Norway", 159, "9F"},
    {"185", "Paraguay", 166, "A6"},     {"187", "Peru", 167, "A7"},          {"191", "Poland", 170, "AA"},
    {"193", "Portugal", 171, "AB"},     {"200", "Romania", 175, "AF"},       {"203", "Russia", 176, "B0"},
    {"143", "Slovakia", 193, "C1"},     {"212", "Slovenia", 194, "C2"},      {"209", "South Africa", 197, "C5"},
    {"134", "Korea (South)", 112, "70"}, {"217", "Spain", 198, "C6"},        {"181", "Suriname", 201, "C9"},
    {"221", "Sweden", 204, "CC"},       {"223", "Switzerland", 205, "CD"},   {"176", "Netherlands", 149, "95"},
    {"235", "Turkey", 216, "D8"},       {"241", "Ukraine", 221, "DD"},       {"242", "United Kingdom", 223, "DF"},
    {"244", "United States", 225, "E1"}, {"246", "Uruguay", 226, "E2"},      {"249", "Venezuela", 231, "E7"},
};

TEST(CountryTable, EveryNationLeadsToItsCountryAndCode)
{
    for (const NationRow& row : NationTable) {
        const QString name = geoNationLookup(QString::fromLatin1(row.nation));
        EXPECT_EQ(name, QString::fromUtf8(row.name)) << row.nation;
        EXPECT_EQ(countryNames().indexOf(name), row.index) << row.nation;
        EXPECT_EQ(countryCodeOfIndex(row.index), QString::fromLatin1(row.code)) << row.nation;
    }
}

TEST(CountryTable, NationIsComparedAsExactText)
{
    for (const char* nation : {" 244", "244 ", "0244", "999", "", "US", "244.0"})
        EXPECT_EQ(geoNationLookup(QString::fromLatin1(nation)), QStringLiteral("unknown")) << '"' << nation << '"';
}

TEST(CountryTable, TerritoryCodesLeadToTheRightNation)
{
    const struct {
        const char* iso;
        const char* name;
    } cases[] = {{"US", "United States"}, {"de", "Germany"},       {"KR", "Korea (South)"}, {"KP", "Korea (North)"},
                 {"GB", "United Kingdom"}, {"NL", "Netherlands"},  {"CH", "Switzerland"},   {"ZA", "South Africa"},
                 {"GF", "French Guiana"}, {"CZ", "Czech Republic"}, {"IE", "Ireland"},       {"SR", "Suriname"}};
    for (const auto& c : cases)
        EXPECT_EQ(geoNationLookup(geoNationOfTerritory(QString::fromLatin1(c.iso))), QString::fromUtf8(c.name)) << c.iso;

    for (const char* iso : {"", "XX", "AO", "USA", "U"})
        EXPECT_EQ(geoNationOfTerritory(QString::fromLatin1(iso)), QString()) << iso;
}

// Each of the 60 nations is reached from exactly one real territory, so no locale is
// mapped twice and none of the nation table is unreachable from a locale.
TEST(CountryTable, TerritoryMapCoversEachNationOnce)
{
    QStringList reached;
    for (int t = QLocale::AnyTerritory + 1; t <= QLocale::LastTerritory; ++t) {
        const QString iso = QLocale::territoryToCode(QLocale::Territory(t));
        const QString nation = geoNationOfTerritory(iso);
        if (!nation.isEmpty())
            reached.append(nation);
    }
    QStringList expected;
    for (const NationRow& row : NationTable)
        expected.append(QString::fromLatin1(row.nation));
    reached.sort();
    expected.sort();
    EXPECT_EQ(reached, expected);
}

} // namespace
