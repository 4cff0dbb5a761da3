#pragma once
#include <QString>
#include <QStringList>

// The channel's users: one bare nick each, kept in alphabetical order ignoring case, found by
// exact, case-sensitive comparison. Finding, adding and removing cost a binary search, so a
// channel of many thousands of users stays cheap to follow line by line; the rows returned let
// the list on screen be changed in the same place instead of being rebuilt.
class UserList {
public:
    // The row of the nick (exact match), or -1.
    qsizetype find(const QString& nick) const;
    // Adds the nick at its sorted row unless it is there already; returns that row, or -1
    // when nothing was added.
    qsizetype add(const QString& nick);
    // Removes the nick when it is there; returns the row it had, or -1.
    qsizetype remove(const QString& nick);

    qsizetype size() const { return nicks_.size(); }
    const QString& at(qsizetype row) const { return nicks_.at(row); }
    const QStringList& nicks() const { return nicks_; }
    void clear() { nicks_.clear(); }

    // The list's order: ignoring case first; nicks that differ only in case keep a fixed order
    // between them, so every nick has exactly one place.
    static bool sortsBefore(const QString& a, const QString& b);

private:
    qsizetype lowerBound(const QString& nick) const;
    QStringList nicks_;
};
