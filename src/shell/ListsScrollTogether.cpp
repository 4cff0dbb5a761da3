#include "ListsScrollTogether.h"

#include <QAbstractItemView>
#include <QScrollBar>

ListsScrollTogether::ListsScrollTogether(const QList<QAbstractItemView*>& lists, QObject* parent) : QObject(parent)
{
    for (QAbstractItemView* list : lists) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(list == lists.last() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // A hidden scroll bar still takes the wheel and the keys' scrolling, and keeps its range
        // as the rows come and go: it is the list's position, only not drawn.
        QScrollBar* bar = list->verticalScrollBar();
        bars_ << bar;
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { follow(bar, value); });
        // The lists lay out their rows one after another: a list whose range has just changed
        // takes the shown scroll bar's place again (a list that lost rows clamps its value and
        // leads through valueChanged).
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
            if (bar != bars_.last())
                follow(bars_.last(), bars_.last()->value());
        });
    }
}

void ListsScrollTogether::follow(QScrollBar* leader, int value)
{
    // Setting the others fires their own valueChanged; only the list the user moved leads.
    if (following_)
        return;
    following_ = true;
    for (QScrollBar* bar : bars_)
        if (bar != leader)
            bar->setValue(value);
    following_ = false;
}
