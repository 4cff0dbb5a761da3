#pragma once
#include <QObject>
#include <QList>

class QAbstractItemView;
class QScrollBar;

// Side-by-side lists that show the columns of one table: row i of each is the same record, so
// they must never show different rows. The last list keeps the one vertical scroll bar for all;
// the others hide theirs, and whatever moves one list (its scroll bar, the wheel, the keys, a
// row scrolled into view) moves them all. No list gets a horizontal scroll bar: a column too
// narrow for its text cuts the text rather than scrolling on its own.
class ListsScrollTogether : public QObject {
    Q_OBJECT
public:
    // The lists must show the same rows at the same height and outlive this object (make them
    // its parent's children).
    ListsScrollTogether(const QList<QAbstractItemView*>& lists, QObject* parent);

private:
    void follow(QScrollBar* leader, int value);

    QList<QScrollBar*> bars_;
    bool following_ = false;
};
