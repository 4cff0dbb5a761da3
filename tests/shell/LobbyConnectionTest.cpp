// Connect's checks, the login lines, the status line, the time-out and Disconnect, against a
// lobby that only records (ScriptedTcpServer) and a real IRC server (ngircd).
#include "LobbyFixture.h"
#include "ViewRows.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"
#include "lobby/LobbySession.h"
#include "lobby/UserListModel.h"

#include <QAction>
#include <QListView>

namespace {
// The QUIT line Disconnect is expected to send for the default nick Tester. Tests search the
// scripted lobby's recorded lines for it, so whether it is there shows whether Disconnect tried to
// say goodbye.
const QString kQuit = QStringLiteral("QUIT :Skelmar");
} // namespace

// Adds a ScriptedTcpServer for the bootstrap request, answered with one fixed HTTP reply. Tests
// where Connect must stop early check that bootstrap.connections() stays at 0.
class LobbyConnectionTest : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        // The listen must succeed before its port goes into skelmar.ini. Otherwise Connect would
        // be pointed at a port that nothing serves.
        ASSERT_TRUE(bootstrap.listen());
        bootstrapAt(bootstrap.port());
        // Every bootstrap request gets this same 200 reply with a one-byte body. The lobby address
        // comes from lobbyAt instead.
        bootstrap.answer = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0";
    }
    // Connects to a lobby on port and waits until the login lines went out.
    void connectTo(frmSkelmar& w, ScriptedTcpServer& lobby)
    {
        lobbyAt(lobby.port());
        // Counting connections first lets connectTo be used on a lobby that has already seen
        // earlier ones. The wait ends when a new connection has arrived and at least three lines
        // are recorded: PASS, NICK and USER of the default login.
        const int before = lobby.connections();
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return lobby.connections() > before && lobby.lines().size() >= 3; }))
            << w.chatText().toStdString();
    }

    // Its connection count is how the tests tell whether Connect got as far as the bootstrap
    // request.
    ScriptedTcpServer bootstrap;
};

TEST_F(LobbyConnectionTest, ANickOfBlanksIsRefusedBeforeAnyRequest)
{
    frmSkelmar& w = startReady("   ");
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    // A nick of three blanks is refused like an empty one. The refusal goes to the chat view and
    // Connect stays usable.
    EXPECT_TRUE(w.chatText().endsWith("You need a name\r\n"));
    EXPECT_TRUE(w.cmdConnect->isEnabled());
    // The 50 ms wait gives a request that had been started time to reach the bootstrap server
    // before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(bootstrap.connections(), 0);
}

TEST_F(LobbyConnectionTest, WithoutAUsableGta2NoRequestStarts)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> install;
    };
    // Each case leaves gta2.exe as a demo, as an unknown release, or missing. Every one must open
    // exactly one picker, keep Connect enabled and send no request.
    const Case cases[] = {
        {"the demo", [](const QString& f) { makeGta2Exe(f, 8, 9, 0, 0); }},
        {"an unknown release", [](const QString& f) { makeGta2Exe(f, 7, 1, 0, 0); }},
        {"no gta2.exe", [](const QString& f) { QFile::remove(f + "/gta2.exe"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each install changes the same gta2Folder the fixture filled, and the change stays for
        // later cases. After the loop that folder holds no gta2.exe.
        c.install(gta2Folder);
        frmSkelmar& w = startReady();
        // Counting picker titles before the click proves that this click opened exactly one
        // picker.
        const qsizetype pickersBefore = dialogs.pickerTitles.size();
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton); // the picker is cancelled
        EXPECT_EQ(dialogs.pickerTitles.size(), pickersBefore + 1);
        EXPECT_TRUE(w.cmdConnect->isEnabled());
        QTest::qWait(50);
        EXPECT_EQ(bootstrap.connections(), 0);
    }

    // Choosing a good folder in the picker goes on to the request (and then to a lobby here,
    // not to the built-in lobby name).
    ScriptedTcpServer lobby;
    ASSERT_TRUE(lobby.listen());
    lobbyAt(lobby.port());
    // The good 10.5 install is put in a separate folder and queued in dialogs.folders as the
    // picker's answer, so Connect carries on from the picker.
    const QString good = home.filePath("good");
    QDir().mkpath(good);
    makeGta2Exe(good, 10, 5, 0, 0);
    dialogs.folders = {good};
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    // Connect disables itself once the request is under way. A count of exactly one bootstrap
    // connection also proves that none of the refused clicks in the loop sent one.
    EXPECT_FALSE(w.cmdConnect->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return bootstrap.connections() == 1; }));
}

TEST_F(LobbyConnectionTest, LoginLinesCarryPasswordNickAndTheMarkedRealName)
{
    struct Case {
        const char* name;
        bool noExternalIp;
        QString country;
        std::optional<QString> password; // nothing: the built-in one
        QStringList lines;
    };
    // The real name is "Skelmar ", then "R" when behind a router, then the country code, then "
    // 2". For example, behind a router with country "-" it reads "Skelmar R- 2". With an empty
    // password no PASS line is sent, so only two lines are expected.
    const Case cases[] = {
        {"behind a router, unknown country", true, "-", std::nullopt,
         {"PASS vell", "NICK Tester", "USER Tester 127.0.0.1 Skelmar :Skelmar R- 2"}},
        {"reachable, a known country", false, "E1", std::nullopt,
         {"PASS vell", "NICK Tester", "USER Tester 127.0.0.1 Skelmar :Skelmar E1 2"}},
        {"a configured password", false, "E1", "s3cret",
         {"PASS s3cret", "NICK Tester", "USER Tester 127.0.0.1 Skelmar :Skelmar E1 2"}},
        {"no password", true, "-", "", {"NICK Tester", "USER Tester 127.0.0.1 Skelmar :Skelmar R- 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // setIni keeps every earlier value in the ini map. The first two cases run before any
        // password is written and so get the built-in one, and the last two each set their own.
        if (c.password)
            setIni("lobby", "password", *c.password);
        ScriptedTcpServer lobby;
        ASSERT_TRUE(lobby.listen());
        frmSkelmar& w = startReady();
        // startReady has already set behind-router to true and the country to "-". These two calls
        // override that per case.
        w.core().setBehindRouter(c.noExternalIp);
        useCountryCode(c.country);
        lobbyAt(lobby.port());
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return lobby.lines().size() >= c.lines.size(); })) << w.chatText().toStdString();
        // The extra wait lets any line beyond the expected count arrive, so the exact comparison
        // also catches surplus lines.
        QTest::qWait(20);
        EXPECT_EQ(lobby.lines(), c.lines);
        // Only a non-empty configured password is checked for in the chat view. The built-in one
        // is not.
        if (c.password && !c.password->isEmpty()) {
            EXPECT_FALSE(w.chatText().contains(*c.password)) << "the password is never shown";
        }
    }
}

TEST_F(LobbyConnectionTest, ARealServerSeesTheRealNameAndTheStatusSaysConnected)
{
    localservers::Ngircd irc;
    ASSERT_TRUE(irc.start()) << irc.why().toStdString();
    lobbyAt(irc.port());
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.lblStatus->text() == "Connected"; })) << w.chatText().toStdString();

    // A second client asks the server who is there.
    QTcpSocket observer;
    observer.connectToHost(QHostAddress::LocalHost, irc.port());
    ASSERT_TRUE(observer.waitForConnected(5000));
    // The observer logs in with the same PASS line as the program under test, then waits for the
    // end of its greeting before asking WHO.
    observer.write("PASS vell\r\nNICK watcher\r\nUSER watcher 0 * :watcher\r\n");
    QByteArray seen;
    QString realName;
    const bool answered = waitUntil([&] {
        seen += observer.readAll();
        // Numeric 376 ends the greeting. Because seen is scanned again on every tick, the
        // WHO-ASKED marker appended to it makes sure WHO is sent only once.
        if (seen.contains(" 376 watcher ") && !seen.contains("WHO-ASKED")) {
            observer.write("WHO Tester\r\n");
            seen += "WHO-ASKED";
        }
        // A 352 reply about Tester carries the real name after its last colon. For ":0 Skelmar R-
        // 2", mid() past the colon and trimmed() give "0 Skelmar R- 2". A non-empty result ends
        // the wait.
        for (const QByteArray& line : seen.split('\n'))
            if (line.contains(" 352 watcher ") && line.contains(" Tester "))
                realName = QString::fromLatin1(line.mid(line.lastIndexOf(':') + 1).trimmed());
        return !realName.isEmpty();
    });
    ASSERT_TRUE(answered) << seen.constData();
    // The hop count goes first in the real name: "0 Skelmar R- 2".
    EXPECT_EQ(realName, "0 Skelmar R- 2");
}

TEST_F(LobbyConnectionTest, AServerThatGoesAwayIsClosedThenDisconnectedWhenReconnectingIsOff)
{
    localservers::Ngircd irc;
    ASSERT_TRUE(irc.start()) << irc.why().toStdString();
    lobbyAt(irc.port());
    // skelmar.ini turns reconnecting off: the loss ends the connection for good, as it always did.
    setIni("lobby", "reconnect", "no");
    frmSkelmar& w = startReady();
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.lblStatus->text() == "Connected"; })) << w.chatText().toStdString();

    // Stopping ngircd drops the window's connection from the server side.
    irc.stop();
    // Watch the label and the chat view tick by tick.
    QStringList labels{w.lblStatus->text()};
    QString chatWhenClosing;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QString now = w.lblStatus->text();
            if (now != labels.last()) {
                labels << now;
                // The chat is captured at the moment "Closing" first shows, to prove the
                // disconnect lines were already written by then.
                if (now == "Closing")
                    chatWhenClosing = w.chatText();
            }
            return now == "Disconnected";
        },
        5000))
        << labels.join(", ").toStdString();
    EXPECT_EQ(labels, (QStringList{"Connected", "Closing", "Disconnected"}));
    // Disconnect ran before the label changed: it still saw "Connected" and tried its QUIT,
    // which could not go out any more.
    EXPECT_TRUE(chatWhenClosing.endsWith("Unable to send data.\r\n* Disconnected *\r\n")) << chatWhenClosing.toStdString();
    EXPECT_TRUE(chatWhenClosing.contains("The Skelmar server closed the connection."));
    // After the loss the window is back in its idle state: Connect and the nick field are usable,
    // Disconnect is not, and the session reports not connected.
    EXPECT_TRUE(w.cmdConnect->isEnabled());
    EXPECT_FALSE(w.cmdDisconnect->isEnabled());
    EXPECT_TRUE(w.txtNick->isEnabled());
    EXPECT_FALSE(w.core().session().isConnected());
}

TEST_F(LobbyConnectionTest, AFailedLobbyConnectionShowsErrorAndEndsTheAttempt)
{
    frmSkelmar& w = startReady();
    // freePort gives a port with no listener, so the connection is refused at once instead of
    // waiting.
    lobbyAt(localservers::freePort());
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    QStringList labels{w.lblStatus->text()};
    ASSERT_TRUE(waitUntil([&] {
        if (w.lblStatus->text() != labels.last())
            labels << w.lblStatus->text();
        // Requiring two entries keeps a starting "Disconnected" label from ending the wait before
        // the attempt has shown anything.
        return labels.size() >= 2 && w.lblStatus->text() == "Disconnected";
    }));
    // "Error" only has to appear somewhere in the sequence, since it may pass between two polls of
    // the label.
    EXPECT_TRUE(labels.contains("Error")) << labels.join(", ").toStdString();
    EXPECT_TRUE(w.chatText().contains("Connection to the Skelmar server failed: Connection refused. Check your net "
                                      "connection and press Connect to try again."))
        << w.chatText().toStdString();
    EXPECT_TRUE(w.cmdConnect->isEnabled());
    // The time-out timer is stopped too, so it cannot raise a second report for an attempt that is
    // already over.
    EXPECT_FALSE(w.core().timer("timTimeout")->isActive());
}

TEST_F(LobbyConnectionTest, DisconnectSaysQuitAndResetsTheWindow)
{
    ScriptedTcpServer lobby;
    ASSERT_TRUE(lobby.listen());
    frmSkelmar& w = startReady();
    connectTo(w, lobby);
    ASSERT_TRUE(waitUntil([&] { return w.lblStatus->text() == "Connected"; }));

    // What a logged-in, hosting session has set up.
    w.core().users().addUser("x");
    w.core().games().recordAnnouncement("x", Announcement{"10.5", false, std::nullopt}, std::nullopt);
    w.cmdHost->setEnabled(true);
    w.cmdChat->setEnabled(true);
    w.mnuSettingsGTA2EXE->setEnabled(false);
    w.txtGTA2folder->setEnabled(false);
    w.lblCount->setText("1 player");
    for (QTimer* t : {w.core().timer("TimerHost"), w.core().timer("timerClearOldGames"), w.core().timer("timerCloseHostedGame")})
        t->start();

    QTest::mouseClick(w.cmdDisconnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lobby.lines().contains(kQuit); })) << lobby.lines().join('|').toStdString();
    EXPECT_TRUE(w.chatText().endsWith("* Disconnected *\r\n"));
    EXPECT_EQ(w.core().session().status(), LobbyStatus::Disconnected);
    // Each of the six list views must show no rows after Disconnect.
    for (QListView* list : {w.lstUsers, w.lstGames, w.lstVersion, w.lstCountry, w.lstTime, w.lstPing})
        EXPECT_EQ(shownCount(list), 0) << list->objectName().toStdString();
    EXPECT_TRUE(w.cmdConnect->isEnabled());
    EXPECT_FALSE(w.cmdDisconnect->isEnabled());
    EXPECT_FALSE(w.cmdHost->isEnabled());
    EXPECT_FALSE(w.cmdChat->isEnabled());
    EXPECT_TRUE(w.mnuSettingsGTA2EXE->isEnabled());
    EXPECT_TRUE(w.txtGTA2folder->isEnabled());
    EXPECT_TRUE(w.txtNick->isEnabled());
    // The nick field's base colour must match the application palette's default for that widget.
    EXPECT_EQ(w.txtNick->palette().color(QPalette::Base), QApplication::palette(w.txtNick).color(QPalette::Base));
    EXPECT_EQ(w.lblCount->text(), "0 players");
    EXPECT_FALSE(w.core().session().isLoggedIn());
    EXPECT_FALSE(w.core().session().isConnected());
    for (QTimer* t : {w.core().timer("timTimeout"), w.core().timer("TimerHost"), w.core().timer("timerClearOldGames"), w.core().timer("timerCloseHostedGame")})
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    // timerStatus keeps running after Disconnect, unlike the four timers checked above.
    EXPECT_TRUE(w.core().timer("timerStatus")->isActive());
}

TEST_F(LobbyConnectionTest, DisconnectWhileTheStatusSaysDisconnectedSendsNoQuit)
{
    ScriptedTcpServer lobby;
    ASSERT_TRUE(lobby.listen());
    frmSkelmar& w = startReady();
    // With timerStatus stopped, the label is never refreshed from the socket. The test shows that
    // QUIT follows what the label says, not the state of the socket.
    w.core().timer("timerStatus")->stop(); // the label keeps saying "Disconnected" although the socket connected
    connectTo(w, lobby);
    ASSERT_EQ(w.lblStatus->text(), "Disconnected");

    QTest::mouseClick(w.cmdDisconnect, Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_FALSE(lobby.lines().contains(kQuit));
    // The chat jumps from "Logging in..." straight to "* Disconnected *", with no "Unable to send
    // data." between them, because no QUIT was tried.
    EXPECT_TRUE(w.chatText().endsWith("Logging in...\r\n* Disconnected *\r\n")) << w.chatText().toStdString();
    EXPECT_TRUE(w.cmdConnect->isEnabled());
    EXPECT_TRUE(w.txtNick->isEnabled());

    // On a window that never connected, too.
    frmSkelmar& fresh = startReady();
    // Called directly instead of through a mouse click.
    fresh.cmdDisconnect_Click();
    EXPECT_TRUE(fresh.chatText().endsWith("* Disconnected *\r\n"));
    EXPECT_FALSE(fresh.chatText().contains("Unable to send data."));
}

TEST_F(LobbyConnectionTest, AnAttemptThatDoesNotConnectTimesOut)
{
    frmSkelmar& w = startReady();
    w.core().timer("timerStatus")->stop(); // only the time-out may end the attempt here
    // A 200 ms interval keeps the test short. Stopping timerStatus above leaves the time-out as
    // the only way this attempt can end.
    w.core().timer("timTimeout")->setInterval(200);
    lobbyAt(localservers::freePort());
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    // dialogs records each message box's text, title and icon instead of showing it, so the test
    // can read them.
    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.isEmpty(); })) << w.chatText().toStdString();
    EXPECT_EQ(dialogs.messages, QStringList{"The connection to the server timed out!"});
    EXPECT_EQ(dialogs.titles, QStringList{"Error"});
    EXPECT_EQ(dialogs.icons, QList<Dialogs::Icon>{Dialogs::Icon::Information});
    EXPECT_TRUE(w.cmdConnect->isEnabled());
    EXPECT_FALSE(w.core().timer("timTimeout")->isActive());
    // Waiting 300 ms, more than another interval, shows the timer does not report a second time
    // for the same attempt.
    QTest::qWait(300);
    EXPECT_EQ(dialogs.messages.size(), 1); // once per attempt
}

TEST_F(LobbyConnectionTest, TheTimeOutGuardsEveryAttemptNotOnlyTheFirst)
{
    ScriptedTcpServer lobby;
    ASSERT_TRUE(lobby.listen());
    frmSkelmar& w = startReady();
    w.core().timer("timTimeout")->setInterval(200);
    connectTo(w, lobby);
    // 400 ms is two intervals. While connected the timer keeps running but shows nothing.
    QTest::qWait(400);
    EXPECT_TRUE(dialogs.messages.isEmpty()); // connected: the time-out keeps quiet
    EXPECT_TRUE(w.core().timer("timTimeout")->isActive());
    EXPECT_EQ(w.core().session().status(), LobbyStatus::Connected);

    // After Disconnect, a second Connect with timerStatus stopped and a port with no listener must
    // still end in the time-out message. So each Connect arms the timer again.
    w.cmdDisconnect_Click();
    w.core().timer("timerStatus")->stop();
    lobbyAt(localservers::freePort());
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.isEmpty(); })) << w.chatText().toStdString();
    EXPECT_EQ(dialogs.messages, QStringList{"The connection to the server timed out!"});
}

TEST_F(LobbyConnectionTest, ErrorReportsGoToTheConfiguredNickOrNowhere)
{
    ScriptedTcpServer lobby;
    ASSERT_TRUE(lobby.listen());
    frmSkelmar& w = startReady();
    connectTo(w, lobby);
    struct Case {
        std::optional<QString> nick;
        QStringList sent;
    };
    // With no report_nick the report goes to a built-in nick, a set nick receives it, and an empty
    // nick sends nothing. setIni keeps values, so the unset case must run first.
    const Case cases[] = {
        {std::nullopt, {"PRIVMSG Brannoc : it broke"}},
        {"Keeper", {"PRIVMSG Keeper : it broke"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        if (c.nick)
            setIni("lobby", "report_nick", *c.nick);
        const qsizetype before = lobby.lines().size();
        w.reportError("it broke");
        // Whatever the report sent went out before this line.
        w.core().send(QStringLiteral("PING :after-the-report"));
        ASSERT_TRUE(waitUntil([&] { return lobby.lines().mid(before).contains("PING :after-the-report"); }));
        // Only PRIVMSG lines recorded after this case started count, so lines from earlier cases
        // are ignored.
        EXPECT_EQ(lobby.lines().mid(before).filter(QStringLiteral("PRIVMSG")), c.sent)
            << c.nick.value_or(QStringLiteral("(unset)")).toStdString();
    }
}
