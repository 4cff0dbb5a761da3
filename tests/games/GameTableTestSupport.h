#pragma once
#include "games/GameRowText.h"
#include "games/GameTable.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>

namespace gametest {

inline QString q(const char* text) { return QString::fromUtf8(text); }

// How many games the window shows.
inline int listed(const GameTable& table) { return int(table.rowsForDisplay().size()); }

// A table whose games stand in the given order from the top, each announced once; a name
// ending in " (R)" is announced by its nick with the router mark.
inline GameTable tableWith(std::initializer_list<const char*> topToBottom)
{
    GameTable table;
    for (auto it = std::rbegin(topToBottom); it != std::rend(topToBottom); ++it) {
        const QString name = q(*it);
        const bool behindRouter = name.endsWith(q(" (R)"));
        const QString nick = behindRouter ? name.chopped(4) : name;
        EXPECT_TRUE(table.recordAnnouncement(nick, q("10.5"), behindRouter, std::nullopt)) << *it;
    }
    return table;
}

// The same with games named G0 (top) to G<count - 1>.
inline GameTable tableOfNumberedGames(int count)
{
    GameTable table;
    for (int i = count - 1; i >= 0; --i)
        table.recordAnnouncement(QStringLiteral("G%1").arg(i), q("10.5"), false, std::nullopt);
    return table;
}

inline QStringList shownNames(const GameTable& table)
{
    QStringList names;
    for (const GameRow& row : table.rowsForDisplay())
        names.append(gameRowCells(row).name);
    return names;
}

// Every row's name, hidden and empty rows included.
inline QStringList allNames(const GameTable& table)
{
    QStringList names;
    for (int i = 0; i < GameTable::RowCount; ++i)
        names.append(gameRowCells(table.row(i)).name);
    return names;
}

inline AgingTickResult tick(GameTable& table) { return table.agingTick(); }

// Games fill the table from the top without gaps, and no game is held twice.
inline void expectSoundTable(const GameTable& table)
{
    const QStringList names = allNames(table);
    QSet<QString> seen;
    bool emptySeen = false;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty()) {
            emptySeen = true;
            continue;
        }
        EXPECT_FALSE(emptySeen) << "gap above row " << i;
        EXPECT_FALSE(seen.contains(names[i])) << "second copy of " << names[i].toStdString() << " in row " << i;
        seen.insert(names[i]);
    }
}

} // namespace gametest
