/*
 * Finds GTA2's network window by trying each known localised title in turn through ForeignWindows,
 * stopping at the first match.
 */
#include "Gta2NetworkWindow.h"

const QStringList& gta2NetworkWindowTitles()
{
    static const QStringList titles = {
        QStringLiteral("Network GTA2"),
        QStringLiteral("GTA2 en r\u00e9seau"),
        QStringLiteral("Netzwerk GTA2"),
        QStringLiteral("GTA2 en red"),
        QStringLiteral("Rete GTA2"),
    };
    return titles;
}

ForeignWindows::Id findGta2NetworkWindow(ForeignWindows& windows)
{
    for (const QString& title : gta2NetworkWindowTitles())
        if (const ForeignWindows::Id found = windows.find(title, false))
            return found;
    // 0 means no title matched.
    return 0;
}
