/*
 * Checks the main window as it first comes up. The nick is read from the stored player name and
 * filtered, the game folder is chosen among several candidates with its release read from the
 * executable there, and the controls, timers and designed positions start as expected. Each case
 * writes its values through the fixture's put helpers before calling start(), because the window
 * reads them while it is built. Cases that need several startups either rebuild the fixture with
 * TearDown and SetUp or call start() again on the same home.
 */
#include "ShellFixture.h"
#include "ViewRows.h"

#include "BuildInfo.h"
#include "desktop/TrayAlerts.h"
#include "shell/DesignLayout.h"
#include "support/PeFixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// Makes a folder named after the release under the temporary home, writes an executable carrying
// that version into it, and returns the path with a trailing slash. For example, 10 and 5 give
// ".../GTA2 10.5/", which the version label later shows as "10.5".
QString gta2Folder(const QTemporaryDir& home, quint16 major, quint16 minor)
{
    const QString dir = home.filePath(QStringLiteral("GTA2 %1.%2").arg(major).arg(minor));
    QDir().mkpath(dir);
    makeGta2Exe(dir, major, minor, 0, 0);
    // The slash is part of the returned string because the test compares the folder text against
    // exactly this value.
    return dir + QLatin1Char('/');
}
} // namespace

TEST_F(ShellTest, StartsWithNickAndReleaseFromTheStore)
{
    // The dash, the space and the '!' are all dropped by the nick filter, which leaves JoeBob2.
    putGta2("PlayerName", "Joe-Bob 2!");
    const QString folder = gta2Folder(home, 10, 5);
    putSetting("GTA2folder", folder);

    frmSkelmar& w = start();
    EXPECT_EQ(w.txtNick->text(), "JoeBob2");
    EXPECT_EQ(w.lblGTA2ver->text(), "10.5");
    EXPECT_EQ(w.core().gta2().releaseCode(), "2");
    EXPECT_EQ(w.txtGTA2folder->text(), folder);
    EXPECT_EQ(w.core().gta2().folder(), folder);
    EXPECT_EQ(w.windowTitle(), "Skelmar v1.21");
    EXPECT_EQ(w.core().alerts().icon().record().tip(), "Skelmar v1.21");
    EXPECT_EQ(w.cboCountry->count(), 240);
    EXPECT_EQ(w.cboCountry->itemText(225), "United States");
    EXPECT_FALSE(w.picTrayIcon->pixmap().isNull());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.hasEnded());
}

TEST_F(ShellTest, NickKeepsOnlyTheCharactersGta2Accepts)
{
    // Each entry pairs a stored player name with the nick expected from it. Storing nothing and
    // storing an empty string both fall back to GTA2Guy.
    const struct {
        const char* stored; // nullptr: no value at all
        const char* nick;
    } cases[] = {
        {"Joe-Bob 2!", "JoeBob2"},
        {nullptr, "GTA2Guy"},
        {"", "GTA2Guy"},
        {"[a]^_`{}|~", "[a]^_`{}|"},
        // The nick box holds 9 characters, the longest nick the lobby takes.
        {"Player-Number-One", "PlayerNum"},
        {"Z\u00fcri.@9", "Zri9"},
        {"---", ""},
    };
    // TearDown followed by SetUp gives each case a fresh fixture, so a name stored by one case
    // cannot carry into the next, which the nullptr case relies on.
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        if (c.stored)
            putGta2("PlayerName", QString::fromUtf8(c.stored));
        EXPECT_EQ(start().txtNick->text(), QString::fromUtf8(c.nick)) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(ShellTest, FolderCandidatesInOrder)
{
    // The App Paths entry under the local machine hive is the weakest candidate. WINEPREFIX first
    // points at a folder holding nothing, so no default folder inside a prefix can be found.
    const QString appPaths = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\gta2.exe");
    qputenv("WINEPREFIX", home.filePath("empty-prefix").toLocal8Bit());

    // Nothing anywhere: no folder, no release.
    EXPECT_EQ(start().txtGTA2folder->text(), QString());
    EXPECT_EQ(window->core().gta2().releaseCode(), QString());

    // An App Paths value of one character is not taken; of two it is.
    store->putText(hkey::LocalMachine, appPaths, "GTA2folder", "x");
    EXPECT_EQ(start().txtGTA2folder->text(), QString());
    store->putText(hkey::LocalMachine, appPaths, "GTA2folder", "xy");
    EXPECT_EQ(start().txtGTA2folder->text(), "xy");

    // The default folder inside the Wine prefix comes before App Paths.
    const QString wineGta2 = home.filePath("prefix/drive_c/Program Files/GTA2");
    QDir().mkpath(wineGta2);
    makeGta2Exe(wineGta2, 9, 6, 0, 0);
    qputenv("WINEPREFIX", home.filePath("prefix").toLocal8Bit());
    // cleanPath strips any trailing separator from the shown text before it is compared with
    // wineGta2, which has none.
    EXPECT_EQ(QDir::cleanPath(start().txtGTA2folder->text()), wineGta2);
    EXPECT_EQ(window->lblGTA2ver->text(), "9.6");

    // The program's own setting wins, even a single character.
    putSetting("GTA2folder", "z");
    EXPECT_EQ(start().txtGTA2folder->text(), "z");
    // WINEPREFIX is process-wide, so it is removed here to keep the prefix from reaching later
    // tests in the same process.
    qunsetenv("WINEPREFIX");
}

TEST_F(ShellTest, ControlsAndTimersStartAsDesigned)
{
    frmSkelmar& w = start();
    EXPECT_FALSE(w.cmdChat->isEnabled());
    EXPECT_FALSE(w.cmdDisconnect->isEnabled());
    EXPECT_FALSE(w.cmdHost->isEnabled());
    EXPECT_TRUE(w.cmdConnect->isEnabled());
    EXPECT_TRUE(w.cmdJoin->isHidden());
    EXPECT_TRUE(w.lstTime->isHidden());
    EXPECT_TRUE(w.cboCountry->isHidden());
    EXPECT_EQ(w.cboCountry->maxVisibleItems(), 20);
    EXPECT_TRUE(w.lblPingCaption->toolTip().contains("milliseconds")) << "says what the column shows";
    for (const QListView* column : {w.lstVersion, w.lstPing, w.lstCountry}) {
        EXPECT_TRUE(column->isEnabled()) << "drawn in the normal text colour";
        EXPECT_EQ(column->selectionMode(), QAbstractItemView::NoSelection);
        EXPECT_EQ(column->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(w.lblStatus->text(), "Disconnected");
    EXPECT_EQ(w.lblCount->text(), "0 players");
    EXPECT_EQ(w.txtNick->maxLength(), 9);
    EXPECT_EQ(w.txtChatMsg->maxLength(), 200);
    EXPECT_EQ(w.cmdConnect->text(), "&Connect to Skelmar server");

    // The timers belong to the session, the game list, the hosting and joining controllers and
    // the tray alerts; each carries its design name.
    const struct {
        QTimer* timer;
        const char* name;
        int interval;
        bool on;
    } timers[] = {
        {w.core().timer("timerStatus"), "timerStatus", 1000, true},
        {w.core().timer("timTimeout"), "timTimeout", 15000, false},
        {w.core().timer("timerClearOldGames"), "timerClearOldGames", 1000, false},
        {w.core().timer("TimerHost"), "TimerHost", 20000, false},
        {w.core().timer("timerFindHostWindow"), "timerFindHostWindow", 1000, false},
        {w.core().timer("timerCloseHostedGame"), "timerCloseHostedGame", 1000, false},
        {w.core().timer("timerCheckLaunched"), "timerCheckLaunched", 100, false},
        {w.core().timer("timerSystray"), "timerSystray", 30000, false},
        {w.core().timer("timerFlashIcon"), "timerFlashIcon", 500, false},
    };
    // ASSERT ends the case at the first missing timer, because the lines after it dereference the
    // pointer.
    for (const auto& t : timers) {
        ASSERT_NE(t.timer, nullptr) << t.name;
        EXPECT_EQ(t.timer->objectName(), QLatin1String(t.name));
        EXPECT_EQ(t.timer->interval(), t.interval) << t.name;
        EXPECT_EQ(t.timer->isActive(), t.on) << t.name;
    }

    // The controls that do not follow the window's size sit where they were designed, converted
    // at the screen's resolution.
    const qreal dpi = w.screen()->logicalDotsPerInch();
    for (const char* name : {"cmdConnect", "lstGames", "txtGTA2folder", "Image1", "lblStatus", "lstVersion"}) {
        TwipRect r{};
        // rectOf returns false for a name the design table lacks. Asserting here keeps toPixels
        // from being given the empty rect.
        ASSERT_TRUE(design::rectOf(QLatin1String(name), r));
        auto* control = w.centralWidget()->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), design::toPixels(r, dpi)) << name;
    }
}
