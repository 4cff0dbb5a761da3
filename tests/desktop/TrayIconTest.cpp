// The notification-area icon as the program drives it: the record's tooltip field, refused
// adds, modifies of an icon that is not there, and which clicks mean something.
#include "desktop/TrayIcon.h"
#include "desktop/TrayIconRecord.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
QIcon solid(Qt::GlobalColor color)
{
    QPixmap pm(16, 16);
    pm.fill(color);
    return QIcon(pm);
}

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        trayIconRecord().setTip("Skelmar v1.21");
        icon.setPictures(normal, alternate);
    }
    QIcon normal = solid(Qt::red);
    QIcon alternate = solid(Qt::black);
    TrayIcon icon;
};

QRgb colourOf(const QIcon& i) { return i.pixmap(16, 16).toImage().pixel(8, 8); }
} // namespace

TEST(TrayIconRecord, TheTooltipFieldHoldsTheTextAndANulIn64Characters)
{
    TrayIconRecord r;
    r.setTip("Skelmar v1.21");
    EXPECT_EQ(r.tipField.size(), TrayIconRecord::TipSize);
    EXPECT_EQ(r.tipField, QByteArray("Skelmar v1.21") + '\0' + QByteArray(64 - 14, ' '));
    EXPECT_EQ(r.tip(), "Skelmar v1.21");

    const QString long70 = "Skelmar, a_rather_long_nick has hosted ( Saint Vincent and the Grenadines )";
    r.setTip(long70);
    EXPECT_EQ(r.tipField.size(), 64);
    EXPECT_EQ(r.tip(), long70.left(64)) << "no room for the NUL: cut at 64";

    r.setTip(QString(63, 'x'));
    EXPECT_EQ(r.tip(), QString(63, 'x'));
    EXPECT_EQ(r.tipField.at(63), '\0');

    r.setTip("Skelmar, Jörg has hosted ( 40 )"); // single-byte characters of the code page
    EXPECT_EQ(r.tip(), "Skelmar, Jörg has hosted ( 40 )");
}

TEST_F(TrayIconTest, AnAddWhileTheIconIsUpIsRefusedButResetsTheRecordsPicture)
{
    QSignalSpy added(&icon, &TrayIcon::added);
    icon.add();
    EXPECT_TRUE(icon.isUp());
    EXPECT_EQ(icon.shownToolTip(), "Skelmar v1.21");
    EXPECT_EQ(colourOf(icon.platformIcon()->icon()), QColor(Qt::red).rgb());

    icon.showAlternatePicture();
    trayIconRecord().setTip("Skelmar, bob has hosted ( 40 )");
    icon.add();
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(trayIconRecord().icon, TrayPicture::Normal);
    EXPECT_EQ(icon.shownPicture(), TrayPicture::Alternate) << "the refused add changed nothing on screen";
    EXPECT_EQ(icon.shownToolTip(), "Skelmar v1.21");

    // The next modify shows the record as it stands, tooltip included.
    icon.showNormalPicture();
    EXPECT_EQ(icon.shownPicture(), TrayPicture::Normal);
    EXPECT_EQ(icon.shownToolTip(), "Skelmar, bob has hosted ( 40 )");
}

TEST_F(TrayIconTest, ModifyAndRemoveWithoutAnIconDoNothing)
{
    icon.showAlternatePicture();
    EXPECT_FALSE(icon.isUp());
    EXPECT_FALSE(icon.platformIcon()->isVisible());
    EXPECT_EQ(trayIconRecord().icon, TrayPicture::Alternate);
    icon.remove();
    EXPECT_FALSE(icon.isUp());

    icon.add();
    icon.showAlternatePicture();
    EXPECT_EQ(colourOf(icon.platformIcon()->icon()), QColor(Qt::black).rgb());
    icon.remove();
    EXPECT_FALSE(icon.isUp());
    EXPECT_FALSE(icon.platformIcon()->isVisible());
}

TEST_F(TrayIconTest, OnlyADoubleClickMeansSomething)
{
    QSignalSpy doubleClicked(&icon, &TrayIcon::doubleClicked);
    icon.add();
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick,
                        QSystemTrayIcon::Unknown})
        emit icon.platformIcon()->activated(reason);
    EXPECT_EQ(doubleClicked.size(), 0);
    emit icon.platformIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(doubleClicked.size(), 1);
}

TEST_F(TrayIconTest, ANickThatLooksLikeMarkupShowsAsWritten)
{
    const QString hostile = "Skelmar, <b>x</b><img src=y> has hosted ( 5 )";
    trayIconRecord().setTip(hostile);
    icon.add();
    const QString shown = icon.shownToolTip();
    QTextDocument doc;
    if (Qt::mightBeRichText(shown))
        doc.setHtml(shown);
    else
        doc.setPlainText(shown);
    EXPECT_EQ(doc.toPlainText(), hostile);

    EXPECT_EQ(plainTextToolTip("Skelmar, bob has hosted ( 5 )"), "Skelmar, bob has hosted ( 5 )")
        << "ordinary text goes as it is";
}
