#pragma once
#include "GameRow.h"

#include <QString>
#include <optional>

// The five cells the game list shows for one row, in column order.
struct GameCells {
    QString name;    // the host's nick, with " (R)" when the host is behind a router
    QString version; // the release text
    QString country; // the country name, or "-"
    QString age;     // the time column's seconds as decimal text
    QString ping;    // the round trip in milliseconds, or "-"
    bool operator==(const GameCells&) const = default;
};

// The one place a game row turns into text.
GameCells gameRowCells(const GameRow& row);

// A ping that says how close a host is: an answer of more than 0 ms. Anything else (no answer,
// or 0 ms, which says nothing) is none.
std::optional<int> measuredPing(std::optional<int> pingMs);

// A ping as the lobby prints it, in the list, the chat and the tray alerts: the round trip in
// milliseconds, or "-" when there is none (no answer, or an answer of 0 ms, which says nothing).
QString pingText(std::optional<int> pingMs);

// The listed name of a host's game: the nick, with " (R)" when the host is behind a router.
QString gameNameText(const QString& hostNick, bool behindRouter);
