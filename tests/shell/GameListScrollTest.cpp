// A busy evening's game list: more games than the list shows. Its columns are side-by-side
// lists over one model, and whatever scrolls one of them (the scroll bar, the wheel, the keys)
// must scroll them all: a name next to another game's release, country and ping is a wrong
// list. No column scrolls sideways on its own.
#include "ShellFixture.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"

#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {
constexpr int GameCount = 32;

class GameListScrollTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        knownGta2Folder();
        frmSkelmar& w = start();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.core().timer("timerClearOldGames")->stop();
        // Countries, releases and pings that differ from row to row, so a row shown beside
        // the wrong name gives itself away.
        const QString releases[] = {"9.6", "9.6F", "10.3", "10.5"};
        for (int i = 0; i < GameCount; ++i) {
            Announcement game{releases[i % 4], i % 3 == 0, 10 + i};
            ASSERT_TRUE(w.core().games().recordAnnouncement(QStringLiteral("host%1").arg(i, 2, 10, QChar(u'0')), game,
                                                        20 + i));
        }
        // Each list lays its rows out when it gets to it; the user's first turn of the wheel
        // comes after that.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QListView* list : columns())
                if (list->verticalScrollBar()->maximum() != w.lstCountry->verticalScrollBar()->maximum())
                    return false;
            return w.lstCountry->verticalScrollBar()->maximum() > 0;
        })) << "32 games are more than the list shows";
    }

    QList<QListView*> columns() const
    {
        return {window->lstGames, window->lstVersion, window->lstPing, window->lstCountry};
    }
    static int topRowOf(QListView* list) { return list->indexAt(QPoint(2, 2)).row(); }
    // The last row with any part in view.
    static int lastRowOf(QListView* list)
    {
        int last = -1;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->visualRect(list->model()->index(row, list->modelColumn())).intersects(list->viewport()->rect()))
                last = row;
        return last;
    }
    // The top row each column shows, left to right.
    QStringList topRows() const
    {
        QStringList rows;
        for (QListView* list : columns())
            rows << QString::number(topRowOf(list));
        return rows;
    }
    // True when every column shows the same rows, top and bottom, and not the first ones.
    bool togetherAwayFromTop() const
    {
        const int top = topRowOf(window->lstGames);
        const int last = lastRowOf(window->lstGames);
        if (top <= 0)
            return false;
        for (QListView* list : columns())
            if (topRowOf(list) != top || lastRowOf(list) != last)
                return false;
        return true;
    }
    void scrollAllBack()
    {
        window->lstCountry->verticalScrollBar()->setValue(0);
        ASSERT_EQ(topRows(), QStringList({"0", "0", "0", "0"}));
    }
};

void turnWheelDown(QListView* list, int notches)
{
    QWidget* target = list->viewport();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}
} // namespace

TEST_F(GameListScrollTest, OneScrollBarForAllAndNoneSideways)
{
    for (QListView* list : columns()) {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), list == window->lstCountry);
    }
    // Without a scroll bar of its own, the release column has room for its longest text.
    const QModelIndex release = window->lstVersion->model()->index(0, GameListModel::VersionColumn);
    ASSERT_EQ(release.data().toString(), "10.5");
    EXPECT_LE(window->lstVersion->visualRect(release).left() +
                  window->lstVersion->fontMetrics().horizontalAdvance(QStringLiteral("10.5")),
              window->lstVersion->viewport()->width());
}

TEST_F(GameListScrollTest, TheWheelOnAnyColumnMovesAllOfThem)
{
    for (QListView* list : columns()) {
        SCOPED_TRACE(list->objectName().toStdString());
        turnWheelDown(list, 2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return togetherAwayFromTop(); }, 2000)) << topRows().join(' ').toStdString();
        scrollAllBack();
    }
}

TEST_F(GameListScrollTest, TheScrollBarAndTheKeysMoveAllColumns)
{
    QScrollBar* bar = window->lstCountry->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_TRUE(togetherAwayFromTop()) << topRows().join(' ').toStdString();
    EXPECT_EQ(lastRowOf(window->lstGames), GameCount - 1);
    scrollAllBack();

    // The game column takes the keys: End goes to the last game, and every column follows.
    window->lstGames->setFocus();
    window->lstGames->setCurrentIndex(window->lstGames->model()->index(0, GameListModel::NameColumn));
    QTest::keyClick(window->lstGames, Qt::Key_End);
    EXPECT_TRUE(QTest::qWaitFor([&] { return togetherAwayFromTop(); }, 2000)) << topRows().join(' ').toStdString();
    EXPECT_EQ(lastRowOf(window->lstPing), GameCount - 1);
    QTest::keyClick(window->lstGames, Qt::Key_Home);
    EXPECT_TRUE(QTest::qWaitFor([&] { return topRows() == QStringList({"0", "0", "0", "0"}); }, 2000))
        << topRows().join(' ').toStdString();
    QTest::keyClick(window->lstGames, Qt::Key_PageDown);
    QTest::keyClick(window->lstGames, Qt::Key_PageDown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return togetherAwayFromTop(); }, 2000)) << topRows().join(' ').toStdString();
}

TEST_F(GameListScrollTest, GamesLeavingTheListKeepTheColumnsTogether)
{
    QScrollBar* bar = window->lstCountry->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(togetherAwayFromTop());
    // The oldest games (new ones go on top) leave while the list is scrolled to its end.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(window->core().games().removeGameOf(QStringLiteral("host%1").arg(i, 2, 10, QChar(u'0'))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return togetherAwayFromTop() && lastRowOf(window->lstGames) == GameCount - 7; },
                                2000))
        << topRows().join(' ').toStdString();
}
