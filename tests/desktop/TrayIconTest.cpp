// The notification-area icon as the program drives it: the record's tooltip field, refused
// adds, and modifies of an icon that is not there.
#include "RecordingNotificationArea.h"
#include "desktop/TrayIcon.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Fixture: each test gets a recording notification area and an icon built on it, with the record's
// tooltip set in SetUp and the icon not yet added.
class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override { icon.record().setTip("Skelmar v1.21"); }
    RecordingNotificationArea area;
    // Declared after area, so area is constructed before the icon and destroyed after it.
    TrayIcon icon{area};
};
} // namespace

TEST(TrayIconRecord, TheTooltipFieldHoldsTheTextAndANulIn64Characters)
{
    TrayIconRecord r;
    r.setTip("Skelmar v1.21");
    EXPECT_EQ(r.tipField.size(), TrayIconRecord::TipSize);
    // The 13-character tip, its NUL, and then 64 - 14 = 50 spaces of padding fill the TipSize
    // bytes.
    EXPECT_EQ(r.tipField, QByteArray("Skelmar v1.21") + '\0' + QByteArray(64 - 14, ' '));
    EXPECT_EQ(r.tip(), "Skelmar v1.21");

    const QString long70 = "Skelmar, a_rather_long_nick has hosted ( Saint Vincent and the Grenadines )";
    r.setTip(long70);
    EXPECT_EQ(r.tipField.size(), 64);
    EXPECT_EQ(r.tip(), long70.left(64)) << "no room for the NUL: cut at 64";

    // 63 characters is the longest tip that still leaves room for the NUL at index 63.
    r.setTip(QString(63, 'x'));
    EXPECT_EQ(r.tip(), QString(63, 'x'));
    EXPECT_EQ(r.tipField.at(63), '\0');

    r.setTip("Skelmar, Jörg has hosted ( 40 )"); // single-byte characters of the code page
    EXPECT_EQ(r.tip(), "Skelmar, Jörg has hosted ( 40 )");
}

// An add while the icon is up emits no second added signal and leaves the screen as it was, yet
// resets the record's picture to Normal; the tooltip newly written into the record reaches the
// area only with the next modify.
TEST_F(TrayIconTest, AnAddWhileTheIconIsUpIsRefusedButResetsTheRecordsPicture)
{
    QSignalSpy added(&icon, &TrayIcon::added);
    icon.add();
    EXPECT_TRUE(icon.isUp());
    EXPECT_TRUE(area.visible);
    EXPECT_EQ(area.shownToolTip, "Skelmar v1.21");
    EXPECT_EQ(area.shownPicture, TrayPicture::Normal);

    icon.showAlternatePicture();
    icon.record().setTip("Skelmar, bob has hosted ( 40 )");
    icon.add();
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(icon.record().icon, TrayPicture::Normal);
    EXPECT_EQ(icon.shownPicture(), TrayPicture::Alternate) << "the refused add changed nothing on screen";
    EXPECT_EQ(area.shownToolTip, "Skelmar v1.21");

    // The next modify shows the record as it stands, tooltip included.
    icon.showNormalPicture();
    EXPECT_EQ(icon.shownPicture(), TrayPicture::Normal);
    EXPECT_EQ(area.shownToolTip, "Skelmar, bob has hosted ( 40 )");
    EXPECT_EQ(icon.shownToolTip(), "Skelmar, bob has hosted ( 40 )");
}

// Without an added icon, a picture change updates only the record (the area counts no shows), and
// remove does nothing; once the icon is added, the same calls reach the area.
TEST_F(TrayIconTest, ModifyAndRemoveWithoutAnIconDoNothing)
{
    icon.showAlternatePicture();
    EXPECT_FALSE(icon.isUp());
    EXPECT_EQ(area.shows, 0);
    EXPECT_EQ(icon.record().icon, TrayPicture::Alternate);
    icon.remove();
    EXPECT_FALSE(icon.isUp());

    icon.add();
    icon.showAlternatePicture();
    EXPECT_EQ(area.shownPicture, TrayPicture::Alternate);
    icon.remove();
    EXPECT_FALSE(icon.isUp());
    EXPECT_FALSE(area.visible);
}

// A double-click in the area is re-emitted as the icon's doubleClicked signal, once per click.
TEST_F(TrayIconTest, TheAreasDoubleClickIsTheIcons)
{
    QSignalSpy doubleClicked(&icon, &TrayIcon::doubleClicked);
    area.doubleClick();
    EXPECT_EQ(doubleClicked.size(), 1);
}
