// The main window with a filled game list on a real X server, saved as a picture:
// SKELMAR_SCREENSHOT=/path/shot.png picks the file (default: game-list.png in the working folder).
#include "../LobbyFixture.h"
#include "../ViewRows.h"
#include "support/RawIrcClient.h"

#include <QGuiApplication>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <memory>
#include <vector>

// Gives the screenshot test a fixture with nothing of its own. The test starts a local IRC server
// and an HTTP bootstrap server, connects the window, has four raw clients each announce a game,
// and types a chat line. It then saves a grab of the whole screen.
class GameListScreenshot : public LobbyTest {};

TEST_F(GameListScreenshot, FilledGameListOnScreen)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen")) << "needs an X server";
    localservers::Ngircd irc;
    ASSERT_TRUE(irc.start()) << irc.why().toStdString();
    localservers::HttpServer http;
    ASSERT_TRUE(http.put("/bootstrap.txt", "0"));
    ASSERT_TRUE(http.start()) << http.why().toStdString();
    bootstrapAt(http.port());
    lobbyAt(irc.port());

    frmSkelmar& w = startReady("Tester");
    w.move(0, 0);
    QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.chatText().contains("Login complete."); }, 20000));

    // The clients are kept in the vector so that each one stays alive until the grab.
    std::vector<std::unique_ptr<RawIrcClient>> hosts;
    const QList<QByteArray> games = {"Zaibatsu 24C", "Loonies 1AAR", "Yakuza 0C5", "Krishna 3"};
    for (const QByteArray& game : games) {
        // For example, "Zaibatsu 24C" gives the nick "Zaibatsu" and the notice text "24C" sent to
        // #lobby.
        const QList<QByteArray> parts = game.split(' ');
        hosts.push_back(std::make_unique<RawIrcClient>());
        ASSERT_TRUE(hosts.back()->join(irc.port(), parts[0]));
        hosts.back()->say("NOTICE #lobby :" + parts[1]);
    }
    ASSERT_TRUE(waitUntil([&] { return shownCount(w.lstGames) == games.size(); }, 20000));
    QTest::keyClicks(w.txtChatMsg, "gg, who hosts next?");
    QTest::keyClick(w.txtChatMsg, Qt::Key_Return);
    QTest::qWait(500);

    // Window 0 is the X root window, so the grab takes the whole screen. That is why the window
    // was moved to the corner at 0,0.
    const QPixmap shot = w.screen()->grabWindow(0);
    ASSERT_FALSE(shot.isNull());
    // An unset or empty variable falls back to game-list.png in the working folder.
    const QString path = qEnvironmentVariableIsEmpty("SKELMAR_SCREENSHOT") ? QStringLiteral("game-list.png")
                                                                           : qEnvironmentVariable("SKELMAR_SCREENSHOT");
    EXPECT_TRUE(shot.save(path));
}
