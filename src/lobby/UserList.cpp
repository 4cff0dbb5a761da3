/*
 * Keeps nicks_ sorted by sortsBefore and finds every nick by binary search through lowerBound.
 * Nicks that differ only in case still get distinct places, so an exact match can only sit at the
 * lower bound, and find and add each need just one check there.
 */
#include "UserList.h"

#include <algorithm>

bool UserList::sortsBefore(const QString& a, const QString& b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    // Case decides only ties: "Bob" sorts before "bob".
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

qsizetype UserList::lowerBound(const QString& nick) const
{
    return std::lower_bound(nicks_.cbegin(), nicks_.cend(), nick, &UserList::sortsBefore) - nicks_.cbegin();
}

qsizetype UserList::find(const QString& nick) const
{
    const qsizetype row = lowerBound(nick);
    return row < nicks_.size() && nicks_.at(row) == nick ? row : -1;
}

qsizetype UserList::add(const QString& nick)
{
    const qsizetype row = lowerBound(nick);
    if (row < nicks_.size() && nicks_.at(row) == nick)
        return -1;
    nicks_.insert(row, nick);
    return row;
}

qsizetype UserList::remove(const QString& nick)
{
    const qsizetype row = find(nick);
    if (row >= 0)
        nicks_.removeAt(row);
    return row;
}
