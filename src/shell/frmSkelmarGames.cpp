// The game list in the window: five list views, each showing one column of the game list
// model, row for row.
#include "frmSkelmar.h"

#include "games/GameListModel.h"
#include "games/GameNotices.h"

#include <QListView>
#include <QTimer>

void frmSkelmar::wireGameList()
{
    games_ = new GameListModel(this);
    games_->setObjectName(QStringLiteral("gameList"));
    timerClearOldGames = games_->agingTimer();
    const std::pair<QListView*, int> columns[] = {
        {lstGames, GameListModel::NameColumn},    {lstVersion, GameListModel::VersionColumn},
        {lstCountry, GameListModel::CountryColumn}, {lstTime, GameListModel::TimeColumn},
        {lstPing, GameListModel::PingColumn},
    };
    for (const auto& [view, column] : columns) {
        view->setModel(games_);
        view->setModelColumn(column);
        // Row i of every column is the same game: all rows of all five are one height.
        view->setUniformItemSizes(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

void frmSkelmar::timerClearOldGames_Timer() { games_->agingTick(); }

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
        games_->removeGameOf(line.prefixNick);
        return;
    case NoticeKind::PossibleAnnouncement:
        break;
    }
    const std::optional<Announcement> game = decodeAnnouncement(line.params);
    if (!game)
        return;
    pingText = facts.pinged ? facts.pingText : QStringLiteral("-");
    if (pingText == QLatin1String("0"))
        pingText = QStringLiteral("-");
    if (!games_->recordAnnouncement(line.prefixNick, *game, pingText))
        return;
    joinAddress = facts.address;
    alertForAnnouncement(line.prefixNick, game->countryIndex, pingText);
}
