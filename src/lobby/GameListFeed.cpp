/*
 * Keeps a game list in step with a lobby session by connecting the session's signals to lambdas
 * that act on the list. Announcements record games, close notices and non-part leavings remove
 * them, the greeting's end starts ageing, and a disconnect stops ageing before clearing.
 */
#include "GameListFeed.h"

#include "LobbySession.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"

GameListFeed::GameListFeed(GameListModel& games, LobbySession& session, QObject* parent)
    : QObject(parent), games_(games)
{
    connect(&session, &LobbySession::announcement, this,
            [this](const QString& nick, const Announcement& game, const HostFacts& facts) {
                // gameListed is emitted only when recordAnnouncement reports the game taken; the
                // ping passed on is the facts' pingMs, which may be none.
                if (games_.recordAnnouncement(nick, game, facts.pingMs))
                    emit gameListed(nick, game, facts);
            });
    connect(&session, &LobbySession::gameClosed, this, [this](const QString& nick) { games_.removeGameOf(nick); });
    connect(&session, &LobbySession::userLeft, this, [this](const QString& nick, UserLeaving how) {
        if (how != UserLeaving::Part)
            games_.removeGameOf(nick);
    });
    connect(&session, &LobbySession::greetingEnded, this, [this] { games_.startAgeing(); });
    connect(&session, &LobbySession::disconnected, this, [this] {
        games_.stopAgeing();
        games_.clear();
    });
}

GameListFeed::~GameListFeed() = default;
