// Game notices and the game list, driven as the window drives them: received NOTICE, QUIT and
// KICK lines, pings that come back later, the once-a-second aging tick, the user's own game,
// disconnects, and redisplays that sometimes do not happen (a failed alert skips one). After
// every step the table must stay sound: no host listed twice, no gap between listed games,
// nothing left in the empty rows, ages within the time to live.
//
// Input: lines; the first character of each says what happens.
//   ":..."          a line from the server (NOTICE, QUIT or KICK act on the list)
//   "P<nick> <ms>"  the ping of a listed host comes back
//   "T<n>"          n aging ticks
//   "O<R|-><code><nick>"  the user hosts: own game with router mark, release code
//   "C<nick>"       a game removed by nick (the end of the user's own hosting)
//   "S"             the next announcement is not redisplayed
//   "X"             disconnect: the table is emptied
//   "E<code><R|-><country>"  an announcement made by this program must decode to what it says
//   anything else   the text of a NOTICE from "fz"
#include "support/FuzzCheck.h"

#include "common/AnsiCodePage.h"
#include "games/GameNotices.h"
#include "games/GameRowText.h"
#include "games/GameTable.h"
#include "games/GameVersionCodes.h"
#include "lobby/LobbyLine.h"
#include "lobby/LobbyReplies.h"
#include "settings/CountryTable.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace {

const QString kRouterSuffix = QStringLiteral(" (R)");
const QStringList kVersionTexts = {QStringLiteral("9.6"), QStringLiteral("10.3"), QStringLiteral("10.5"),
                                   QStringLiteral("9.6F"), QStringLiteral("-")};
const QString kOwnCountry = QStringLiteral("Own country");

// The window: the table and how many games its list boxes show since the last redisplay.
struct Window {
    GameTable table;
    int listed = 0;
    bool skipNextRedisplay = false;

    void rebuildlist() { listed = int(table.rowsForDisplay().size()); }
};

QString describe(const GameTable& table)
{
    QString out;
    for (int i = 0; i < GameTable::RowCount; ++i) {
        const GameRow& r = table.row(i);
        if (r == GameRow{})
            continue;
        const GameCells c = gameRowCells(r);
        out += QStringLiteral("\n  %1: %2 | %3 | %4 | %5 | %6")
                   .arg(i)
                   .arg(fuzz::shown(c.name), c.version, c.country, c.age, c.ping);
    }
    return out;
}

const QSet<QString>& knownCountries()
{
    static const QSet<QString> names(countryNames().cbegin(), countryNames().cend());
    return names;
}

bool isNick(const QString& nick) { return !nick.isEmpty() && !nick.contains(QLatin1Char(' ')); }

// Rows from the top to the first empty one, at most `limit`.
int filledRows(const GameTable& t, int limit = GameTable::RowCount)
{
    int n = 0;
    while (n < limit && !t.row(n).hostNick.isEmpty())
        ++n;
    return n;
}

void checkTable(const Window& w, const QString& step)
{
    const GameTable& t = w.table;
    // Only made when a check fails: describing the table costs more than checking it.
    const auto where = [&] { return fuzz::shown(step) + describe(t); };
    const int filled = filledRows(t);
    QVarLengthArray<QStringView, GameTable::RowCount> hosts;
    for (int i = 0; i < GameTable::RowCount; ++i) {
        const GameRow& r = t.row(i);
        if (i >= filled) {
            FUZZ_CHECK(r == GameRow{}, QStringLiteral("row %1 after the last game is not empty").arg(i) + where());
            continue;
        }
        const QStringView nick = r.hostNick;
        const GameCells c = gameRowCells(r);
        FUZZ_CHECK(!nick.isEmpty() && !nick.contains(QLatin1Char(' ')), where());
        FUZZ_CHECK(c.name == (r.behindRouter ? r.hostNick + kRouterSuffix : r.hostNick), where());
        FUZZ_CHECK(!hosts.contains(nick), QStringLiteral("host listed twice: ") + nick.toString() + where());
        hosts.append(nick);
        FUZZ_CHECK(r.age >= 0 && r.age <= GameTable::TimeToLive && c.age == QString::number(r.age), where());
        FUZZ_CHECK(kVersionTexts.contains(c.version), where());
        FUZZ_CHECK(c.country == QLatin1String("-") || c.country == kOwnCountry || knownCountries().contains(c.country), where());
        FUZZ_CHECK(!r.pingMs || *r.pingMs > 0, where());
        FUZZ_CHECK(!c.ping.isEmpty() && c.ping != QLatin1String("0"), where());
    }
    FUZZ_CHECK(t.rowsForDisplay().size() == qMin(filled, GameTable::ShownRowCount), where());
}

bool listed(const GameTable& t, const QString& nick)
{
    for (int i = 0, n = filledRows(t); i < n; ++i)
        if (t.row(i).hostNick == nick)
            return true;
    return false;
}

void clearGame(Window& w, const QString& nick)
{
    const bool wasListed = listed(w.table, nick);
    const int shown = w.table.shownCount();
    if (w.table.clearGameFromList(nick))
        FUZZ_CHECK(!listed(w.table, nick), QStringLiteral("still listed after removal: ") + nick + describe(w.table));
    else
        FUZZ_CHECK(!wasListed || shown <= 0, QStringLiteral("not removed: ") + nick + describe(w.table));
    w.rebuildlist();
}

// What the window does with a NOTICE: join notices only show a chat line.
void notice(Window& w, const LobbyLine& line, const QString& rawLine, quint32 pingSeed)
{
    switch (classifyNotice(line.params)) {
    case NoticeKind::Join:
    case NoticeKind::JoinBehindRouter:
        return;
    case NoticeKind::Close:
        clearGame(w, line.prefixNick);
        return;
    case NoticeKind::PossibleAnnouncement:
        break;
    }
    const std::optional<Announcement> game = decodeAnnouncement(line.params);
    if (!game)
        return;
    FUZZ_CHECK(kVersionTexts.indexOf(game->versionText) >= 0 && game->versionText != QLatin1String("-"), line.params);
    FUZZ_CHECK(!game->countryIndex || (*game->countryIndex >= 10 && *game->countryIndex < CountryCount), line.params);
    if (!w.table.recordAnnouncement(line.prefixNick, game->versionText, game->behindRouter, game->countryIndex)) {
        FUZZ_CHECK(!isNick(line.prefixNick), QStringLiteral("refused: ") + fuzz::shown(line.prefixNick));
        return;
    }
    const GameRow& top = w.table.row(0);
    FUZZ_CHECK(top.hostNick == line.prefixNick && top.behindRouter == game->behindRouter && top.age == 0, describe(w.table));
    (void)announcerHost(rawLine);
    const std::optional<int> ping = pingSeed % 5 == 0 ? std::nullopt : std::optional<int>(int(pingSeed % 1200));
    FUZZ_CHECK(w.table.setPing(line.prefixNick, ping), describe(w.table));
    if (w.skipNextRedisplay)
        w.skipNextRedisplay = false;
    else
        w.rebuildlist();
}

void serverLine(Window& w, const QString& rawLine, quint32 seed)
{
    const std::optional<LobbyLine> line = splitLobbyLine(rawLine);
    if (!line)
        return;
    const QString command = line->command.toUpper();
    if (command == QLatin1String("NOTICE"))
        notice(w, *line, rawLine, seed);
    else if (command == QLatin1String("QUIT"))
        clearGame(w, line->prefixNick);
    else if (command == QLatin1String("KICK"))
        clearGame(w, kickedNick(line->params));
}

void agingTicks(Window& w, int count)
{
    for (int i = 0; i < count && w.listed > 0; ++i) {
        // The table ages the rows it shows, by its own count of them.
        const int shown = w.table.shownCount();
        const AgingTickResult tick = w.table.agingTick();
        if (tick.gameRemoved) {
            FUZZ_CHECK(!tick.removedNick.isEmpty() && !listed(w.table, tick.removedNick),
                       tick.removedName + describe(w.table));
            w.rebuildlist();
        } else {
            FUZZ_CHECK(tick.timeToLive.size() == shown, describe(w.table));
            for (const QString& ttl : tick.timeToLive) {
                const int left = ttl.toInt();
                FUZZ_CHECK(left >= 0 && left < GameTable::TimeToLive, ttl);
            }
        }
        // The whole table is checked after a removal and after the last tick (and after the
        // step as a whole); a tick that only ages changes nothing else.
        if (tick.gameRemoved)
            checkTable(w, QStringLiteral("tick"));
    }
}

void ownGame(Window& w, const QString& args)
{
    if (args.size() < 2)
        return;
    const bool router = args.at(0) == QLatin1Char('R');
    const QString version = ownGameVersionText(QStringView(args).mid(1, 1));
    const QString nick = args.mid(2);
    if (w.table.addOwnGame(nick, router, version, kOwnCountry)) {
        FUZZ_CHECK(w.table.row(0).hostNick == nick && w.table.row(0).behindRouter == router, describe(w.table));
        w.rebuildlist();
    } else {
        FUZZ_CHECK(!isNick(nick), fuzz::shown(nick));
    }
}

// What this program sends must be read back the same by every copy.
void encodeDecode(const QString& args)
{
    if (args.size() < 2)
        return;
    const QString code = args.left(1);
    const bool router = args.at(1) == QLatin1Char('R');
    const QString country = args.mid(2, 8);
    const std::optional<QString> version = versionTextOfCode(code);
    const QString body = announcementBody(code, country, router);
    const QString params = announcementNotice(QStringLiteral("#lobby"), body).mid(QStringLiteral("NOTICE ").size());
    const std::optional<Announcement> decoded = decodeAnnouncement(params);
    const QString sent = countryCodeForAnnouncement(country);
    bool plainHex = !sent.isEmpty() && sent.size() <= 2 && !sent.startsWith(QLatin1Char('0'));
    for (QChar c : sent)
        plainHex = plainHex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
    const int index = plainHex ? sent.toInt(nullptr, 16) : -1;
    // A country the sender holds in the usual form: "A" to "EF".
    const bool usual = plainHex && index >= 10 && index < CountryCount;
    if (!version || !usual)
        return;
    FUZZ_CHECK(classifyNotice(params) == NoticeKind::PossibleAnnouncement, params);
    FUZZ_CHECK(decoded.has_value(), params);
    FUZZ_CHECK(decoded->versionText == *version && decoded->behindRouter == router, params);
    FUZZ_CHECK(decoded->countryIndex == index, params);
}

quint32 seedOf(const QString& text)
{
    quint32 seed = 2166136261u;
    for (QChar c : text)
        seed = (seed ^ c.unicode()) * 16777619u;
    return seed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fromAnsi(fuzz::rawBytes(data, size));
    Window w;
    int steps = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        if (++steps > 400)
            break;
        const QString line = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        if (line.isEmpty())
            continue;
        const QString args = line.mid(1);
        switch (line.at(0).unicode()) {
        case ':':
            serverLine(w, line, seedOf(line));
            break;
        case 'P': {
            const qsizetype blank = args.indexOf(QLatin1Char(' '));
            const QString nick = blank < 0 ? args : args.left(blank);
            const bool wasListed = listed(w.table, nick);
            // A measured ping is a number of milliseconds (any number the input gives) or none.
            bool numeric = false;
            const int ms = blank < 0 ? 0 : args.mid(blank + 1).left(8).toInt(&numeric);
            const bool stored = w.table.setPing(nick, numeric ? std::optional<int>(ms) : std::nullopt);
            FUZZ_CHECK(stored == (wasListed && isNick(nick)), fuzz::shown(nick) + describe(w.table));
            break;
        }
        case 'T':
            agingTicks(w, qBound(1, args.left(2).toInt(), 40));
            break;
        case 'O':
            ownGame(w, args);
            break;
        case 'C':
            clearGame(w, args);
            break;
        case 'S':
            w.skipNextRedisplay = true;
            break;
        case 'X':
            w.table.clear();
            w.rebuildlist();
            break;
        case 'E':
            encodeDecode(args);
            break;
        default:
            serverLine(w, QStringLiteral(":fz!~fz@127.0.0.1 NOTICE #lobby :") + line, seedOf(line));
            break;
        }
        checkTable(w, line);
    }
    return 0;
}
