/*
 * Maps the one-character release codes to their release texts by a linear search over a fixed
 * table of four entries. An unknown code gives nothing, and the own game's row shows "-" for it.
 */
#include "GameVersionCodes.h"

#include <QString>

namespace {
struct VersionCode {
    QLatin1String code;
    QLatin1String text;
};

constexpr VersionCode kVersionCodes[] = {
    {QLatin1String("0"), QLatin1String("9.6")},
    {QLatin1String("1"), QLatin1String("10.3")},
    {QLatin1String("2"), QLatin1String("10.5")},
    {QLatin1String("3"), QLatin1String("9.6F")},
};
} // namespace

std::optional<QString> versionTextOfCode(QStringView code)
{
    for (const VersionCode& row : kVersionCodes) {
        // Only an exact match counts: "02" or "demo" finds no row.
        if (code == row.code)
            return QString(row.text);
    }
    return std::nullopt;
}

QString ownGameVersionText(QStringView gta2Version)
{
    return versionTextOfCode(gta2Version).value_or(QStringLiteral("-"));
}
