/*
 * Reads the user's territory and HTTP proxy from the environment, with the system locale deciding
 * the territory when no locale variable is set.
 */
#include "DesktopLocale.h"

#include <QLocale>
#include <QRegularExpression>

QString territoryCodeOfLocaleName(const QString& localeName)
{
    // language[_TERRITORY][.codeset][@modifier]; a territory is two letters or, for a few
    // regions, three digits that no nation table here knows.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2,3}[_-]([A-Za-z]{2})(?:[.@].*)?$"));
    // For example, "en_us.utf8" yields "US", while "es_419" does not match and gives empty.
    const QRegularExpressionMatch m = pattern.match(localeName.trimmed());
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

QString desktopTerritoryCode()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        // The first non-empty variable decides even without a territory, so LANG=C gives empty
        // without asking the system locale.
        if (!value.isEmpty())
            return territoryCodeOfLocaleName(value);
    }
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory)
        return QString();
    return QLocale::territoryToCode(territory);
}

QString desktopHttpProxy()
{
    // The lower-case name wins when both are set.
    const QString lower = qEnvironmentVariable("http_proxy");
    return lower.isEmpty() ? qEnvironmentVariable("HTTP_PROXY") : lower;
}
