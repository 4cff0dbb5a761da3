#pragma once
// What a list view of the window shows, read through its model: the rows of the column it
// shows, top to bottom.
#include <QAbstractItemModel>
#include <QListView>
#include <QStringList>

inline QStringList shownRows(const QListView* view)
{
    QStringList rows;
    const QAbstractItemModel* model = view->model();
    for (int i = 0; model && i < model->rowCount(view->rootIndex()); ++i)
        rows << model->index(i, view->modelColumn(), view->rootIndex()).data().toString();
    return rows;
}

inline int shownCount(const QListView* view) { return view->model() ? view->model()->rowCount(view->rootIndex()) : 0; }
