#pragma once
#include "UserList.h"

#include <QAbstractListModel>

class LobbySession;

// The channel's users for a view: one bare nick per row, in the UserList's order. A joining
// user is inserted at the row the order gives, a leaving one removed from theirs, and a names
// reply inserts its new nicks in as few blocks as their places allow (a channel's first names
// reply, thousands of nicks, arrives in one or two blocks).
class UserListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit UserListModel(QObject* parent = nullptr);
    ~UserListModel() override;

    const UserList& users() const { return users_; }

    // Follows the session: joins, names replies, parts, quits, kicks and nick changes, and the
    // end of the connection (the list empties).
    void follow(LobbySession& session);

    // Each returns whether the list changed.
    bool addUser(const QString& nick);
    bool addUsers(const QStringList& nicks);
    bool removeUser(const QString& nick);
    // A user already listed takes the new nick (and its place in the order); one not listed
    // stays unlisted.
    bool renameUser(const QString& oldNick, const QString& newNick);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // The number of users changed (for the count beside the list).
    void countChanged(int count);

private:
    UserList users_;
};

// What the count beside the list shows: "0 players", "1 player", "3 players".
QString playerCountText(qsizetype count);
