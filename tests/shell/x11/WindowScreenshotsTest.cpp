// The main window with games listed, the About window and the help window on a real X server,
// saved as pictures in <build>/screenshots for a person to look at. The main window's picture
// is also checked: the release, ping and country columns are drawn in the normal text colour,
// not the grey of a disabled list.
#include "../LobbyFixture.h"
#include "../ViewRows.h"
#include "support/RawIrcClient.h"
#include "ui/HelpViewer.h"
#include "ui/frmAbout.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <memory>
#include <vector>

namespace {
// Each host answers with the round trip the test gives it, so the ping column shows numbers,
// not "-" (every host of this test is on 127.0.0.1, which answers in under a millisecond).
class GivenPings : public PingService {
public:
    void ping(const QString&, QObject* context, Done done) override
    {
        QMetaObject::invokeMethod(context, [done, answer = answer] { done(answer); }, Qt::QueuedConnection);
    }
    std::optional<int> answer;
};

QString screenshotPath(const QString& name)
{
    const QString folder = QStringLiteral(SKELMAR_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name;
}

// The darkest pixel a list's rows are drawn with (its viewport: no frame, no scroll bar).
int darkestLightness(QListView* list)
{
    const QImage image = list->viewport()->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = qMin(darkest, QColor(image.pixel(x, y)).lightness());
    return darkest;
}

class WindowScreenshots : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        ping = &pings;
    }
    void TearDown() override
    {
        LobbyTest::TearDown();
    }
    GivenPings pings;
};
} // namespace

TEST_F(WindowScreenshots, TheMainWindowWithGamesListed)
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

    // 10.5 from country 0x4C, 10.3 behind a router from 0xAA, 9.6 from 0xC5.
    std::vector<std::unique_ptr<RawIrcClient>> hosts;
    const QList<QByteArray> games = {"Zaibatsu 24C 35", "Loonies 1AAR 120", "Yakuza 0C5 48"};
    for (const QByteArray& game : games) {
        const QList<QByteArray> parts = game.split(' ');
        pings.answer = parts[2].toInt();
        hosts.push_back(std::make_unique<RawIrcClient>());
        ASSERT_TRUE(hosts.back()->join(irc.port(), parts[0]));
        hosts.back()->say("NOTICE #lobby :" + parts[1]);
        // One at a time, so each game is pinged while its answer is the given one.
        ASSERT_TRUE(waitUntil([&] { return shownRows(w.lstPing).value(0) == QString::fromLatin1(parts[2]) &&
                                           shownCount(w.lstGames) == int(hosts.size()); }, 20000));
    }
    ASSERT_TRUE(waitUntil([&] { return shownRows(w.lstPing) == QStringList({"48", "120", "35"}); }, 20000))
        << shownRows(w.lstPing).join(' ').toStdString();
    EXPECT_EQ(shownRows(w.lstVersion), QStringList({"9.6", "10.3", "10.5"}));
    QTest::keyClicks(w.txtChatMsg, "gg, who hosts next?");
    QTest::keyClick(w.txtChatMsg, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return w.chatText().contains("gg, who hosts next?"); }));
    // The status line follows the socket once a second.
    ASSERT_TRUE(waitUntil([&] { return w.lblStatus->text() == "Connected"; }));
    QCoreApplication::processEvents();

    const QRect outer = w.frameGeometry();
    const QPixmap shot = w.screen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height());
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotPath("main-window.png")));

    // The side columns' text is as dark as the game names beside them; a disabled list would
    // draw it in a light grey.
    const int names = darkestLightness(w.lstGames);
    EXPECT_LT(names, 100) << "the game names are drawn dark";
    for (QListView* column : {w.lstVersion, w.lstPing, w.lstCountry}) {
        const int text = darkestLightness(column);
        EXPECT_LT(text, 100) << column->objectName().toStdString() << " lightness " << text;
        EXPECT_LE(std::abs(text - names), 30) << column->objectName().toStdString();
    }

    // A click on a ping selects no row and leaves the focus where it was.
    w.txtChatMsg->setFocus();
    const QRect firstPing = w.lstPing->visualRect(w.lstPing->model()->index(0, w.lstPing->modelColumn()));
    QTest::mouseClick(w.lstPing->viewport(), Qt::LeftButton, {}, firstPing.center());
    EXPECT_TRUE(w.lstPing->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(w.lstPing->hasFocus());
}

TEST_F(WindowScreenshots, TheAboutAndHelpWindows)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen")) << "needs an X server";
    frmSkelmar& w = start();

    w.mnuHelpAbout->trigger();
    w.mnuHelpAbout->trigger();
    ASSERT_EQ(w.findChildren<frmAbout*>().size(), 1) << "About again raises the open one";
    frmAbout* about = w.findChild<frmAbout*>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    QCoreApplication::processEvents();
    const QPixmap aboutShot = about->grab();
    EXPECT_TRUE(aboutShot.save(screenshotPath("about-window.png")));
    EXPECT_GE(aboutShot.width(), about->sizeHint().width());

    QFile text(QStringLiteral(SKELMAR_SOURCE_DIR "/data/Skelmar.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    auto* help = new HelpViewer(&w);
    help->showText(QStringLiteral("Skelmar.txt"), QString::fromUtf8(text.readAll()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    QCoreApplication::processEvents();
    const QPixmap helpShot = help->grab();
    EXPECT_TRUE(helpShot.save(screenshotPath("help-window.png")));
    EXPECT_TRUE(help->txtHelp->toPlainText().startsWith("Skelmar - the lobby for GTA2 network games"));
    delete help;
}

TEST_F(WindowScreenshots, TheFirstStartInAnEmptyHome)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen")) << "needs an X server";
    store->deleteValue(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), QStringLiteral("GTA2folder"));
    const QByteArray savedPrefix = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", home.filePath("no-wine").toLocal8Bit());
    frmSkelmar& w = start();
    w.move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.txtChat->toPlainText().contains("choose its folder")) << w.chatText().toStdString();
    const QRect outer = w.frameGeometry();
    EXPECT_TRUE(w.screen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height())
                    .save(screenshotPath("first-start.png")));
    if (savedPrefix.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", savedPrefix);
}
