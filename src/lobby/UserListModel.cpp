/*
 * Wraps a UserList as a flat list model for views. Each change first works out the affected rows
 * from the list as it stands, then announces them with the matching begin call, changes the list,
 * closes the announcement and emits countChanged with the new size. follow connects a session's
 * signals to these methods, and disconnecting empties the list.
 */
#include "UserListModel.h"

#include "LobbySession.h"

#include <algorithm>

UserListModel::UserListModel(QObject* parent) : QAbstractListModel(parent) {}

UserListModel::~UserListModel() = default;

QString playerCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" player") : QStringLiteral(" players"));
}

void UserListModel::follow(LobbySession& session)
{
    connect(&session, &LobbySession::namesReceived, this, [this](const QStringList& nicks) { addUsers(nicks); });
    connect(&session, &LobbySession::userJoined, this, [this](const QString& nick) { addUser(nick); });
    connect(&session, &LobbySession::userLeft, this, [this](const QString& nick) { removeUser(nick); });
    connect(&session, &LobbySession::userRenamed, this, &UserListModel::renameUser);
    connect(&session, &LobbySession::disconnected, this, &UserListModel::clear);
}

bool UserListModel::addUser(const QString& nick)
{
    if (users_.find(nick) >= 0)
        return false;
    const auto& nicks = users_.nicks();
    // The row is found before add changes the list, because beginInsertRows must be told where the
    // row will go while the list is still unchanged; it is the same lower bound add then inserts
    // at.
    const int row = int(std::lower_bound(nicks.cbegin(), nicks.cend(), nick, &UserList::sortsBefore) - nicks.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    users_.add(nick);
    endInsertRows();
    emit countChanged(int(users_.size()));
    return true;
}

bool UserListModel::addUsers(const QStringList& nicks)
{
    // The new nicks in the list's order, each once.
    QStringList fresh;
    for (const QString& nick : nicks)
        if (users_.find(nick) < 0)
            fresh.append(nick);
    std::sort(fresh.begin(), fresh.end(), &UserList::sortsBefore);
    // Sorting puts exact duplicates side by side, so unique drops nicks repeated within the reply
    // itself.
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    if (fresh.isEmpty())
        return false;

    // Nicks that fall between the same two listed ones go in as one block. Blocks are inserted
    // from the bottom up, so the places found before the first insertion stay right.
    const QStringList listed = users_.nicks();
    QList<std::pair<int, QStringList>> blocks;
    for (const QString& nick : fresh) {
        // Example: with b and d listed, fresh a, c and e give places 0, 1 and 2, which makes three
        // blocks; fresh a and ab both give 0 and share one block covering rows 0 and 1.
        const int place = int(std::lower_bound(listed.cbegin(), listed.cend(), nick, &UserList::sortsBefore) - listed.cbegin());
        if (blocks.isEmpty() || blocks.last().first != place)
            blocks.append(std::pair<int, QStringList>(place, QStringList()));
        blocks.last().second.append(nick);
    }
    for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
        const int first = block->first;
        beginInsertRows(QModelIndex(), first, first + int(block->second.size()) - 1);
        for (const QString& nick : block->second)
            users_.add(nick);
        endInsertRows();
    }
    emit countChanged(int(users_.size()));
    return true;
}

bool UserListModel::removeUser(const QString& nick)
{
    const qsizetype row = users_.find(nick);
    if (row < 0)
        return false;
    beginRemoveRows(QModelIndex(), int(row), int(row));
    users_.remove(nick);
    endRemoveRows();
    emit countChanged(int(users_.size()));
    return true;
}

bool UserListModel::renameUser(const QString& oldNick, const QString& newNick)
{
    if (users_.find(oldNick) < 0)
        return false;
    // If newNick is already listed, addUser adds nothing, so the renamed user ends up as that one
    // row; true is returned either way, because the old row did go.
    removeUser(oldNick);
    addUser(newNick);
    return true;
}

void UserListModel::clear()
{
    if (users_.size() == 0)
        return;
    // A reset rather than a row removal; an empty list has already returned above and emits no
    // countChanged.
    beginResetModel();
    users_.clear();
    endResetModel();
    emit countChanged(0);
}

int UserListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(users_.size()); }

QVariant UserListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    return users_.at(index.row());
}
