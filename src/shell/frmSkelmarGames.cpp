// The game list in the window: announcements, join and close notices, the aging tick and the
// five index-aligned columns that show the game table.
#include "frmSkelmar.h"

#include "games/GameNotices.h"

#include <QListWidget>
#include <QTimer>

void frmSkelmar::wireGameList()
{
    connect(timerClearOldGames, &QTimer::timeout, this, &frmSkelmar::timerClearOldGames_Timer);
}

void frmSkelmar::Rebuildlist()
{
    try {
        for (QListWidget* column : {lstGames, lstVersion, lstCountry, lstTime, lstPing})
            column->clear();
        for (const GameRow& row : gameTable.rowsForDisplay()) {
            lstGames->addItem(row.name);
            lstVersion->addItem(row.version);
            lstCountry->addItem(row.country);
            lstTime->addItem(row.age);
            lstPing->addItem(row.ping);
        }
    } catch (const AppError& e) {
        reportError(QStringLiteral("Error rebuilding game list: ") + e.description());
    }
}

void frmSkelmar::ClearGameFromList(const QString& from) { gameTable.clearGameFromList(from, lstGames->count()); }

// Announcements wait in the line queue for their host's address and ping (hostQuestionFor), so
// they arrive here complete and in the order the server sent them.
bool frmSkelmar::announcementNeedsHostFacts(const LobbyLine& line)
{
    return classifyNotice(line.params) == NoticeKind::PossibleAnnouncement && decodeAnnouncement(line.params).has_value();
}

void frmSkelmar::gameNoticeReceived(const LobbyLine& line, const HostFacts& facts)
{
    switch (classifyNotice(line.params)) {
    case NoticeKind::Join:
    case NoticeKind::JoinBehindRouter:
        displaychat(joinNoticeChatText(line.prefixNick, classifyNotice(line.params) == NoticeKind::JoinBehindRouter));
        return;
    case NoticeKind::Close:
        ClearGameFromList(line.prefixNick);
        Rebuildlist();
        return;
    case NoticeKind::PossibleAnnouncement:
        break;
    }
    const std::optional<Announcement> game = decodeAnnouncement(line.params);
    if (!game)
        return;
    if (!gameTable.recordAnnouncement(line.prefixNick, game->versionText, game->behindRouter, game->countryIndex))
        return;
    joinAddress = facts.address;
    pingText = facts.pinged ? facts.pingText : QStringLiteral("-");
    if (pingText == QLatin1String("0"))
        pingText = QStringLiteral("-");
    gameTable.setPing(line.prefixNick, pingText);
    // The alerts read the ping threshold as a number: a failure there reaches the dispatcher's
    // trap and the list is shown at the next redisplay, as with any other failed line.
    alertForAnnouncement(line.prefixNick, game->countryIndex, pingText);
    Rebuildlist();
}

void frmSkelmar::timerClearOldGames_Timer()
{
    try {
        if (lstGames->count() == 0)
            return;
        const AgingTickResult tick = gameTable.agingTick(lstGames->count());
        if (tick.gameRemoved) {
            Rebuildlist();
            return;
        }
        lstTime->clear();
        lstTime->addItems(tick.timeToLive);
    } catch (const AppError& e) {
        reportError(QStringLiteral("error clearing old games: %1 %2").arg(e.number()).arg(e.description()));
    }
}
