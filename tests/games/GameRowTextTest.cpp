// The one formatter of a game row: the five cells the list shows, and the ping text the chat
// and the tray alerts print.
#include "games/GameRowText.h"

#include <gtest/gtest.h>

namespace {
QString q(const char* text) { return QString::fromUtf8(text); }
} // namespace

TEST(GameRowText, RowsBecomeTheListsFiveCells)
{
    const struct {
        const char* what;
        GameRow row;
        GameCells cells;
    } cases[] = {
        {"announced game", {q("Bob"), false, q("10.5"), q("Germany"), 7, 87}, {"Bob", "10.5", "Germany", "7", "87"}},
        {"behind a router", {q("Bob"), true, q("9.6F"), q("Gabon"), 0, 12}, {"Bob (R)", "9.6F", "Gabon", "0", "12"}},
        {"no ping measured", {q("Ann"), false, q("10.3"), q("Chad"), 3, std::nullopt}, {"Ann", "10.3", "Chad", "3", "-"}},
        {"a ping of 0 ms says nothing", {q("Ann"), false, q("10.3"), q("Chad"), 3, 0}, {"Ann", "10.3", "Chad", "3", "-"}},
        {"no country", {q("Cid"), true, q("10.5"), std::nullopt, 30, 140}, {"Cid (R)", "10.5", "-", "30", "140"}},
        // The user's own game: the country as the settings name it (even none), no ping.
        {"own game", {q("me"), true, q("-"), q(""), 0, std::nullopt}, {"me (R)", "-", "", "0", "-"}},
        {"empty row", GameRow{}, GameCells{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gameRowCells(c.row), c.cells) << c.what;
}

TEST(GameRowText, PingTextIsTheMillisecondsOrADash)
{
    EXPECT_EQ(pingText(1), q("1"));
    EXPECT_EQ(pingText(999), q("999"));
    for (const std::optional<int> none : {std::optional<int>(), std::optional<int>(0), std::optional<int>(-5)})
        EXPECT_EQ(pingText(none), q("-")) << none.value_or(-999);
}
