#pragma once
#include "HostFacts.h"

#include <QObject>

class GameListModel;
class LobbySession;
struct Announcement;

// Keeps a game list in step with a lobby session: announcements list their games, a close
// notice and the host quitting or being kicked take them off (a part does not: the host may
// come back), and the list ages from the end of the greeting until the connection ends,
// when it empties.
class GameListFeed : public QObject {
    Q_OBJECT
public:
    // Neither is owned; both must outlive the feed.
    GameListFeed(GameListModel& games, LobbySession& session, QObject* parent = nullptr);
    ~GameListFeed() override;

signals:
    // An announcement put its game on the list (announcements from a nick that can hold no
    // game list nothing and are not passed on).
    void gameListed(const QString& nick, const Announcement& game, const HostFacts& facts);

private:
    GameListModel& games_;
};
