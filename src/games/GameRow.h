#pragma once
#include <QString>
#include <optional>

// One listed game, as the table keeps it. An empty host nick marks an empty row. What the list
// shows of it comes from gameRowCells() (GameRowText.h), and only from there.
struct GameRow {
    QString hostNick;
    bool behindRouter = false;   // the host has no external address
    QString release;             // release text ("9.6", "10.3", "10.5", "9.6F") or "-"
    std::optional<QString> country; // country name; none when the announcement named no usable one
    int age = 0;                 // whole seconds (or, right after an ageing tick, seconds to live)
    std::optional<int> pingMs;   // round trip in milliseconds; none when nothing was measured
    bool operator==(const GameRow&) const = default;
};
