// The desktop's notification area through Qt's tray icon: which clicks mean something, the
// pictures, and a tooltip that shows as written.
#include "ui/SystemNotificationArea.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
// Builds a 16-by-16 icon of one colour, so the picture the tray shows can be told apart by a
// single pixel.
QIcon solid(Qt::GlobalColor color)
{
    QPixmap pm(16, 16);
    pm.fill(color);
    return QIcon(pm);
}
// Samples the centre pixel of a 16-pixel rendering of the icon.
QRgb colourOf(const QIcon& i) { return i.pixmap(16, 16).toImage().pixel(8, 8); }
} // namespace

TEST(SystemNotificationArea, OnlyADoubleClickMeansSomething)
{
    SystemNotificationArea area(solid(Qt::red), solid(Qt::black));
    QSignalSpy doubleClicked(&area, &NotificationArea::doubleClicked);
    // Single clicks, context clicks, middle clicks and unknown activations are each sent straight
    // through the platform icon's activated signal.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick,
                        QSystemTrayIcon::Unknown})
        emit area.platformIcon()->activated(reason);
    EXPECT_EQ(doubleClicked.size(), 0);
    emit area.platformIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(doubleClicked.size(), 1);
}

TEST(SystemNotificationArea, ShowsThePictureAskedForAndHides)
{
    SystemNotificationArea area(solid(Qt::red), solid(Qt::black));
    // available() only reports whether Qt sees a system tray; it does not require one.
    EXPECT_EQ(area.available(), QSystemTrayIcon::isSystemTrayAvailable());
    area.show(TrayPicture::Normal, "Skelmar v1.21");
    EXPECT_TRUE(area.platformIcon()->isVisible());
    // The Normal picture is the first icon passed to the constructor, red here; the Alternate
    // picture is the second, black.
    EXPECT_EQ(colourOf(area.platformIcon()->icon()), QColor(Qt::red).rgb());
    EXPECT_EQ(area.platformIcon()->toolTip(), "Skelmar v1.21");
    area.show(TrayPicture::Alternate, "Skelmar v1.21");
    EXPECT_EQ(colourOf(area.platformIcon()->icon()), QColor(Qt::black).rgb());
    area.hide();
    EXPECT_FALSE(area.platformIcon()->isVisible());
}

// The tooltip is rendered the way Qt would render it, so a nick containing tags must come out as
// the same literal text.
TEST(SystemNotificationArea, ANickThatLooksLikeMarkupShowsAsWritten)
{
    SystemNotificationArea area(solid(Qt::red), solid(Qt::black));
    const QString hostile = "Skelmar, <b>x</b><img src=y> has hosted ( 5 )";
    area.show(TrayPicture::Normal, hostile);
    const QString shown = area.platformIcon()->toolTip();
    QTextDocument doc;
    // Qt treats a tooltip as HTML only when mightBeRichText says so, and the test follows the same
    // rule to see what a user would read.
    if (Qt::mightBeRichText(shown))
        doc.setHtml(shown);
    else
        doc.setPlainText(shown);
    EXPECT_EQ(doc.toPlainText(), hostile);

    // Text that contains no markup is passed through unchanged.
    EXPECT_EQ(plainTextToolTip("Skelmar, bob has hosted ( 5 )"), "Skelmar, bob has hosted ( 5 )")
        << "ordinary text goes as it is";
}
