// What the window makes of the lobby session's events: each shows up in the control it
// belongs to. The session itself (its lines, its rules) is tested on its own; here its signals
// are given to a started window directly.
#include "ShellFixture.h"
#include "ViewRows.h"

#include "desktop/TrayAlerts.h"
#include "games/GameNotices.h"
#include "lobby/LobbyConnector.h"
#include "lobby/LobbySession.h"
#include "settings/CountryTable.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Adds to the shell fixture a mark in the chat text, so that a test compares only the lines its
// own emitted signals add after start-up.
class SessionWiringTest : public ShellTest {
protected:
    // Starts the window, turns time stamps off so that chat lines compare exactly, and records how
    // long the chat was at that point; newChat returns everything after it.
    frmSkelmar& startQuiet()
    {
        frmSkelmar& w = start();
        noTimeStamps();
        mark = w.chatText().size();
        return w;
    }
    QString newChat() const { return window->chatText().mid(mark); }

    // The session belongs to the started window's core, so this is usable only after start or
    // startQuiet has made the window.
    LobbySession& session() const { return window->core().session(); }
    // Zero until startQuiet runs, so without it newChat returns the whole chat text.
    qsizetype mark = 0;
};
} // namespace

TEST_F(SessionWiringTest, ChatLinesOfEveryKindShowInTheChatView)
{
    frmSkelmar& w = startQuiet();
    // Three sources feed the one chat view: a session event, a server message and a connector
    // line. The expected text shows that the Connected event becomes a "> " line, the message
    // keeps its markup as written, and each line ends in CRLF.
    emit session().sessionEvent(SessionEvent(SessionEvent::Kind::Connected));
    emit session().messageReceived("<bob> <b>hi</b>", true);
    emit w.core().connector().chatLine("Connection error!", ChatLineKind::Error);
    EXPECT_EQ(newChat(), "> Connected to Skelmar server.\r\n<bob> <b>hi</b>\r\nConnection error!\r\n");
    QCoreApplication::processEvents(); // the view takes the turn's lines at its end
    EXPECT_TRUE(w.txtChat->toPlainText().contains("<bob> <b>hi</b>")) << "shown as plain text";
}

TEST_F(SessionWiringTest, TheStatusLineShowsEveryStatusByName)
{
    frmSkelmar& w = startQuiet();
    EXPECT_EQ(w.lblStatus->text(), "Disconnected");
    // Every status is paired with the label it must show; the table ends on Disconnected, so the
    // label finishes where it began.
    const std::pair<LobbyStatus, const char*> statuses[] = {
        {LobbyStatus::Open, "Open"},
        {LobbyStatus::Listening, "Listening"},
        {LobbyStatus::ConnectionPending, "Connection pending"},
        {LobbyStatus::ResolvingHost, "Resolving host"},
        {LobbyStatus::HostResolved, "Host resolved"},
        {LobbyStatus::Connecting, "Connecting"},
        {LobbyStatus::Connected, "Connected"},
        {LobbyStatus::Closing, "Closing"},
        {LobbyStatus::Error, "Error"},
        {LobbyStatus::Disconnected, "Disconnected"},
    };
    for (const auto& [status, text] : statuses) {
        emit session().statusChanged(status);
        EXPECT_EQ(w.lblStatus->text(), QString::fromLatin1(text));
    }
    // The session's timers are the window's status and time-out timers.
    EXPECT_EQ(w.core().timer("timerStatus"), session().findChild<QTimer*>("timerStatus"));
    EXPECT_EQ(w.core().timer("timTimeout"), session().findChild<QTimer*>("timTimeout"));
}

TEST_F(SessionWiringTest, TheUsersFillTheListAndTheCountAndOpenTheChat)
{
    frmSkelmar& w = startQuiet();
    emit session().userJoined("me", HostFacts{"127.0.0.1", false, std::nullopt}, true);
    // "me" comes both from its own join and from the names reply, yet the count is 3, so a name
    // already listed is not added twice; the rows are sorted without regard to case ("Ann" before
    // "bob").
    emit session().namesReceived({"me", "bob", "Ann"});
    EXPECT_EQ(shownRows(w.lstUsers), QStringList({"Ann", "bob", "me"}));
    EXPECT_EQ(w.lblCount->text(), "3 players");
    EXPECT_TRUE(w.cmdChat->isEnabled());
    EXPECT_TRUE(w.cmdHost->isEnabled());

    // A join by another user also names a host, and the GTA2 side takes that address as the
    // current host.
    emit session().userJoined("cid", HostFacts{"10.0.0.7", true, 40}, false);
    EXPECT_EQ(w.core().gta2().hostAddress(), "10.0.0.7") << "the last host the lobby named";
    // bob becomes zed, Ann parts and cid has joined, so there are still three rows: cid, me, zed.
    emit session().userRenamed("bob", "zed");
    emit session().userLeft("Ann", UserLeaving::Part);
    EXPECT_EQ(shownRows(w.lstUsers), QStringList({"cid", "me", "zed"}));
    EXPECT_EQ(w.lblCount->text(), "3 players");
}

TEST_F(SessionWiringTest, GamesFillTheFiveColumnsAndLeaveThem)
{
    frmSkelmar& w = startQuiet();
    // The announcement carries a country as its index in the country table, so the test looks
    // Gabon's index up instead of writing a number.
    const int gabon = int(countryNames().indexOf("Gabon"));
    emit session().greetingEnded();
    EXPECT_TRUE(w.core().timer("timerClearOldGames")->isActive()) << "the ageing runs from the end of the greeting";
    // bob's announcement has its second field set and shows as "bob (R)". Missing country and ping
    // values show as "-". Rows are sorted by name, so ann's 9.6 comes first in every column. The
    // host address follows the last announcement, 10.0.0.3.
    emit session().announcement("bob", Announcement{"10.5", true, gabon}, HostFacts{"10.0.0.2", true, 35});
    emit session().announcement("ann", Announcement{"9.6", false, std::nullopt}, HostFacts{"10.0.0.3", true, std::nullopt});
    EXPECT_EQ(shownRows(w.lstGames), QStringList({"ann", "bob (R)"}));
    EXPECT_EQ(shownRows(w.lstVersion), QStringList({"9.6", "10.5"}));
    EXPECT_EQ(shownRows(w.lstCountry), QStringList({"-", "Gabon"}));
    EXPECT_EQ(shownRows(w.lstPing), QStringList({"-", "35"}));
    EXPECT_EQ(shownRows(w.lstTime), QStringList({"0", "0"}));
    EXPECT_EQ(w.core().gta2().hostAddress(), "10.0.0.3");

    // One ageing tick, called directly instead of waiting for timerClearOldGames, moves each row's
    // time from 0 to 29.
    w.core().games().agingTick();
    EXPECT_EQ(shownRows(w.lstTime), QStringList({"29", "29"}));

    // A game leaves the list either when its host closes it or when the host quits the lobby.
    emit session().gameClosed("ann");
    emit session().userLeft("bob", UserLeaving::Quit);
    EXPECT_EQ(shownCount(w.lstGames), 0);
}

TEST_F(SessionWiringTest, TheEndOfTheConnectionResetsTheWindow)
{
    frmSkelmar& w = startQuiet();
    emit session().greetingEnded();
    emit session().namesReceived({"me", "bob"});
    emit session().announcement("bob", Announcement{"10.5", false, std::nullopt}, HostFacts{"10.0.0.2", true, 35});
    // After a greeting, names, a game and an open lobby, the controls and timers are set by hand
    // to the opposite of the reset state, so each expectation below proves the disconnect changed
    // it.
    emit w.core().connector().lobbyOpened();
    ASSERT_FALSE(w.txtNick->isEnabled()) << "locked while connected";
    ASSERT_TRUE(w.cmdDisconnect->isEnabled());
    w.cmdConnect->setEnabled(false);
    w.mnuSettingsGTA2EXE->setEnabled(false);
    w.txtGTA2folder->setEnabled(false);
    w.core().timer("TimerHost")->start();
    w.core().timer("timerCloseHostedGame")->start();

    emit session().disconnected(LobbyEnd{});
    EXPECT_TRUE(w.cmdConnect->isEnabled());
    EXPECT_FALSE(w.cmdDisconnect->isEnabled());
    EXPECT_FALSE(w.cmdHost->isEnabled());
    EXPECT_FALSE(w.cmdChat->isEnabled());
    EXPECT_TRUE(w.mnuSettingsGTA2EXE->isEnabled());
    EXPECT_TRUE(w.txtGTA2folder->isEnabled());
    EXPECT_TRUE(w.txtNick->isEnabled());
    // The nick field's background returns to the application palette's default.
    EXPECT_EQ(w.txtNick->palette().color(QPalette::Base), QApplication::palette(w.txtNick).color(QPalette::Base));
    EXPECT_EQ(w.lblCount->text(), "0 players");
    EXPECT_EQ(shownCount(w.lstUsers), 0);
    EXPECT_EQ(shownCount(w.lstGames), 0);
    EXPECT_FALSE(w.core().timer("timerClearOldGames")->isActive());
    EXPECT_FALSE(w.core().timer("TimerHost")->isActive());
    EXPECT_FALSE(w.core().timer("timerCloseHostedGame")->isActive());
}

TEST_F(SessionWiringTest, ATimedOutAttemptSaysSoInABoxAndAllowsAnotherTry)
{
    frmSkelmar& w = startQuiet();
    // Disabled first, so the check after the time-out proves that the time-out enabled it again.
    w.cmdConnect->setEnabled(false);
    emit session().connectTimedOut();
    ASSERT_EQ(dialogs.messages, QStringList({"The connection to the server timed out!"}));
    EXPECT_EQ(dialogs.titles, QStringList({"Error"}));
    EXPECT_EQ(dialogs.icons.value(0), Dialogs::Icon::Information);
    EXPECT_TRUE(w.cmdConnect->isEnabled());

    w.cmdConnect->setEnabled(false);
    emit w.core().connector().failed();
    EXPECT_TRUE(w.cmdConnect->isEnabled()) << "a failed bootstrap allows another try";
}

// The alerts read the settings; when their first load meets a value it cannot use, the failure
// is reported as a reply the window could not process, and the game is listed all the same.
TEST_F(SessionWiringTest, AnAlertThatFailsIsReportedAndTheListGoesOn)
{
    putSetting("Flash2", "7");
    // A known GTA2 folder: without one the start-up's advice would be the first chat line and
    // load the settings before the alert does.
    putSetting("GTA2folder", home.filePath("gta2"));
    frmSkelmar& w = start();
    emit session().announcement("bob", Announcement{"10.5", false, std::nullopt}, HostFacts{"10.0.0.2", true, 35});
    EXPECT_TRUE(w.chatText().contains("Error processing a reply from the Skelmar server: Invalid property value\r\n"))
        << w.chatText().toStdString();
    EXPECT_EQ(shownRows(w.lstGames), QStringList({"bob"}));

    // A second announcement brings no second error: the settings are loaded once, and the list
    // grows to two rows.
    emit session().announcement("ann", Announcement{"10.5", false, std::nullopt}, HostFacts{"10.0.0.3", true, 35});
    EXPECT_EQ(shownRows(w.lstGames), QStringList({"ann", "bob"}));
    EXPECT_EQ(w.chatText().count("Error processing"), 1) << "loaded once, reported once";
}

// A joining user alerts the minimized user, unless it is the user's own join.
TEST_F(SessionWiringTest, JoinsAlertWithTheSessionsOwnNick)
{
    putSetting("Flash3", "1");
    putSetting("Ping", "150");
    frmSkelmar& w = start();
    // The alerts are told that no tray host is available, so the result does not depend on what
    // the desktop offers.
    w.core().alerts().trayHostAvailable = [] { return false; };
    w.setWindowState(Qt::WindowMinimized);
    LobbyLogin login;
    login.nick = "me";
    login.host = "127.0.0.1";
    login.port = 1; // nothing listens there: only the nick matters
    // Opening the session gives it its own nick "me", which decides which join counts as the
    // user's own.
    session().open(login);

    emit session().userJoined("me", HostFacts{"127.0.0.1", false, 20}, true);
    EXPECT_FALSE(w.core().timer("timerFlashIcon")->isActive()) << "nobody is alerted by their own join";
    emit session().userJoined("bob", HostFacts{"10.0.0.4", true, 20}, false);
    EXPECT_TRUE(w.core().timer("timerFlashIcon")->isActive());
    // The tip names the joining user and the ping that came with the join, 20.
    EXPECT_EQ(w.core().alerts().icon().record().tip(), "Skelmar, bob has joined ( 20 ms )");
}
