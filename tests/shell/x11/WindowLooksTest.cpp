// The main window as players' screens show it: at the scale and in the theme this process was
// started with (ctest runs it at 1x, at 1.5x and 2x through QT_SCALE_FACTOR, on a 192-DPI X
// server, and in a dark Fusion palette). Each run saves a picture in <build>/screenshots for a
// person to look at, and checks what a person would: every caption fits its control, no list
// text is cut, the pictures are drawn for the screen's pixels, and every piece of text stands
// out from the ground it is drawn on.
#include "../ShellFixture.h"
#include "games/GameListModel.h"
#include "shell/ClickableLabel.h"
#include "games/GameNotices.h"
#include "settings/CountryTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>

namespace {
// What the run is called in the pictures' names ("1x", "1.5x", "192dpi", "dark"), and the
// pixels per point it expects (a run that silently came up at 1x must not pass for 2x).
QString lookName() { return qEnvironmentVariable("SKELMAR_TEST_LOOK", QStringLiteral("1x")); }
qreal expectedRatio() { return qEnvironmentVariableIsSet("SKELMAR_TEST_RATIO") ? qEnvironmentVariable("SKELMAR_TEST_RATIO").toDouble() : 1.0; }
bool darkTheme() { return qEnvironmentVariable("SKELMAR_TEST_THEME") == QLatin1String("dark"); }

// A dark palette as desktops with a dark theme hand to Qt programs.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x31, 0x36, 0x3b), base(0x1b, 0x1e, 0x20), text(0xfc, 0xfc, 0xfc), button(0x31, 0x36, 0x3b);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    p.setColor(QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x6e, 0x71, 0x75));
    return p;
}

double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ground of a piece of the picture is its most common colour; its text is the pixel that
// stands out most from it. Returns their contrast (1: no text drawn at all).
double textContrast(const QImage& piece)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            ++counts[piece.pixel(x, y) | 0xff000000];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(it.key(), ground));
    return best;
}

QString captionOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().remove(u'&');
    return {};
}

class WindowLooks : public ShellTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen")) << "needs an X server";
        if (darkTheme()) {
            savedStyle_ = QApplication::style()->name();
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            savedPalette_ = QApplication::palette();
            QApplication::setPalette(darkPalette());
        }
        ShellTest::SetUp();
        knownGta2Folder();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        if (darkTheme()) {
            QApplication::setPalette(savedPalette_);
            QApplication::setStyle(QStyleFactory::create(savedStyle_));
        }
    }

    // The window with a few games listed and a few chat lines, shown and drawn.
    frmSkelmar& windowWithGames()
    {
        frmSkelmar& w = start();
        w.move(0, 0);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.core().timer("timerClearOldGames")->stop();
        const struct {
            const char* nick;
            const char* release;
            const char* country;
            std::optional<int> ping;
        } games[] = {{"Zaibatsu", "10.5", "Gabon", 35}, {"Loonies", "10.3", "United Kingdom", 120},
                     {"Yakuza", "9.6F", "Germany", 48}, {"Rednecks", "9.6", "Brazil", std::nullopt}};
        for (const auto& g : games)
            EXPECT_TRUE(w.core().games().recordAnnouncement(
                g.nick, Announcement{g.release, false, int(countryNames().indexOf(g.country))}, g.ping));
        w.displaychat(QStringLiteral("Zaibatsu: gg, who hosts next?"));
        w.displaychat(QStringLiteral("Loonies: me, 10.3 in a minute"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.lstGames->indexAt(QPoint(2, 2)).isValid(); }, 2000));
        QCoreApplication::processEvents();
        return w;
    }

    QString savedStyle_;
    QPalette savedPalette_;
};
} // namespace

TEST_F(WindowLooks, CaptionsFitListsShowWholeTextAndTextStandsOut)
{
    frmSkelmar& w = windowWithGames();
    const qreal ratio = w.devicePixelRatioF();
    ASSERT_NEAR(ratio, expectedRatio(), 0.01) << "the run came up at another scale than it was started for";

    const QImage shot = w.grab().toImage();
    const QString folder = QStringLiteral(SKELMAR_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/main-window-%1.png").arg(lookName())));
    EXPECT_EQ(shot.width(), qRound(w.width() * ratio)) << "the picture has the screen's pixels";

    // Every caption fits its control.
    QWidget* client = w.centralWidget();
    int captions = 0;
    for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString caption = captionOf(control);
        if (!control->isVisible() || caption.isEmpty())
            continue;
        ++captions;
        SCOPED_TRACE((control->objectName() + ": " + caption).toStdString());
        const QFontMetrics metrics = control->fontMetrics();
        if (qobject_cast<QLabel*>(control)) {
            EXPECT_LE(metrics.horizontalAdvance(caption), control->contentsRect().width());
            EXPECT_LE(metrics.height(), control->contentsRect().height());
        } else if (qobject_cast<QPushButton*>(control)) {
            // Inside the button's frame and its margins (its size hint would add the style's
            // minimum width of a dialog button, which is no text of its own).
            const QStyle* style = control->style();
            const int padding = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control) +
                                     style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, control));
            EXPECT_LE(metrics.horizontalAdvance(caption) + padding, control->width());
            EXPECT_LE(metrics.height(), control->contentsRect().height());
        } else {
            // A check box's box and spacing come with its size hint.
            EXPECT_LE(control->sizeHint().width(), control->width());
            EXPECT_LE(metrics.height(), control->contentsRect().height());
        }
    }
    EXPECT_GE(captions, 12) << "the window's captions were looked at";

    // No row of a list is cut: each row's text fits the list's visible width.
    for (QListView* list : {w.lstGames, w.lstVersion, w.lstPing, w.lstCountry}) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, list->modelColumn());
            SCOPED_TRACE((list->objectName() + ": " + index.data().toString()).toStdString());
            const QRect rect = list->visualRect(index);
            EXPECT_LE(rect.left() + list->fontMetrics().horizontalAdvance(index.data().toString()),
                      list->viewport()->width());
            EXPECT_LE(list->fontMetrics().height(), rect.height());
        }
    }

    // The pictures have a pixel for every pixel of the screen.
    EXPECT_NEAR(w.imgBanner->pixmap().devicePixelRatio(), ratio, 0.01);
    EXPECT_NEAR(w.Image2->pixmap().devicePixelRatio(), ratio, 0.01);

    double lowest = 100.0;
    QString lowestName;
    // Every enabled piece of text stands out from its ground (4.5:1, as for body text on the
    // web), lists and chat included. Disabled controls are grey on purpose.
    for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool hasText = !captionOf(control).isEmpty() || qobject_cast<QListView*>(control) ||
                             qobject_cast<QPlainTextEdit*>(control);
        if (!control->isVisible() || !control->isEnabled() || !hasText || control == w.lstUsers)
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        QWidget* drawn = control;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            drawn = area->viewport();
        const QRect onWindow(drawn->mapTo(&w, QPoint(0, 0)), drawn->size());
        const QRect pixels(qRound(onWindow.x() * ratio), qRound(onWindow.y() * ratio), qRound(onWindow.width() * ratio),
                           qRound(onWindow.height() * ratio));
        const double measured = textContrast(shot.copy(pixels));
        EXPECT_GE(measured, 4.5);
        if (measured < lowest) {
            lowest = measured;
            lowestName = control->objectName();
        }
    }
    // For the person looking at the pictures: the weakest contrast found.
    std::printf("%s: lowest text contrast %.1f:1 (%s), %d captions fit\n", qPrintable(lookName()), lowest,
                qPrintable(lowestName), captions);
}
