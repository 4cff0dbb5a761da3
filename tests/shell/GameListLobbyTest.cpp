// Games in a real lobby: a plain IRC client announces a game, and the windows list it, age it
// and take it off again on a close notice, a quit and a kick.
#include "LobbyFixture.h"
#include "ViewRows.h"
#include "support/RawIrcClient.h"

#include <QListView>
#include <QTcpSocket>

namespace {
using Player = RawIrcClient;

QStringList column(const QListView* list) { return shownRows(list); }
} // namespace

class GameListLobbyTest : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        ASSERT_TRUE(irc.start()) << irc.why().toStdString();
        ASSERT_TRUE(http.put("/bootstrap.txt", "0"));
        ASSERT_TRUE(http.start()) << http.why().toStdString();
        bootstrapAt(http.port());
        lobbyAt(irc.port());
    }

    // Connects a window and waits for its login; its aging timer is then driven by the test.
    void connect(frmSkelmar& w)
    {
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return w.chatText().contains("Login complete."); }, 20000)) << w.chatText().toStdString();
        w.core().timer("timerClearOldGames")->stop();
    }

    localservers::Ngircd irc;
    localservers::HttpServer http;
};

TEST_F(GameListLobbyTest, AnnouncedGameIsListedAgedAndRemoved)
{
    frmSkelmar& first = startReady("first");
    SkelmarCore secondCore(*settings, services());
    frmSkelmar second(secondCore);
    second.endProcess = [] {};
    second.Form_Load(QString());
    second.txtNick->setText("second");
    connect(first);
    connect(second);

    Player bob;
    ASSERT_TRUE(bob.join(irc.port(), "bob"));
    bob.say("NOTICE #lobby :24C");
    for (frmSkelmar* w : {&first, &second}) {
        ASSERT_TRUE(waitUntil([&] { return shownCount(w->lstGames) == 1; })) << w->chatText().toStdString();
        EXPECT_EQ(column(w->lstGames), QStringList{"bob"});
        EXPECT_EQ(column(w->lstVersion), QStringList{"10.5"});
        EXPECT_EQ(column(w->lstCountry), QStringList{"Gabon"});
        EXPECT_EQ(shownCount(w->lstPing), 1);
        EXPECT_EQ(column(w->lstTime), QStringList{"0"});
        EXPECT_EQ(w->core().gta2().hostAddress(), "127.0.0.1");
    }

    // Without repeats: 29 after one tick, 0 after thirty, gone on the 31st.
    first.core().games().agingTick();
    EXPECT_EQ(column(first.lstTime), QStringList{"29"});
    for (int tick = 2; tick <= 30; ++tick)
        first.core().games().agingTick();
    EXPECT_EQ(column(first.lstTime), QStringList{"0"});
    first.core().games().agingTick();
    EXPECT_EQ(shownCount(first.lstGames), 0);

    // A close notice takes it off at once.
    bob.say("NOTICE #lobby :24C");
    ASSERT_TRUE(waitUntil([&] { return shownCount(second.lstGames) == 1; }));
    bob.say("NOTICE #lobby :C");
    ASSERT_TRUE(waitUntil([&] { return shownCount(second.lstGames) == 0; }));

    // So does the host's quit.
    bob.say("NOTICE #lobby :24C");
    ASSERT_TRUE(waitUntil([&] { return shownCount(second.lstGames) == 1; }));
    bob.say("QUIT :bye");
    ASSERT_TRUE(waitUntil([&] { return shownCount(second.lstGames) == 0; }));
}

TEST_F(GameListLobbyTest, KickRemovesOnlyTheKickedHostsGame)
{
    frmSkelmar& w = startReady("watcher");
    connect(w);

    Player op, bob, bobby;
    ASSERT_TRUE(op.join(irc.port(), "op"));
    op.say("OPER testop testop");
    ASSERT_TRUE(op.waitFor(" 381 "));
    op.say("MODE #lobby +o op");
    ASSERT_TRUE(bob.join(irc.port(), "Bob"));
    ASSERT_TRUE(bobby.join(irc.port(), "Bobby"));
    bob.say("NOTICE #lobby :24CR");
    ASSERT_TRUE(waitUntil([&] { return shownCount(w.lstGames) == 1; }));
    bobby.say("NOTICE #lobby :1");
    ASSERT_TRUE(waitUntil([&] { return shownCount(w.lstGames) == 2; }));
    EXPECT_EQ(column(w.lstGames), (QStringList{"Bobby", "Bob (R)"}));

    // Bob's close notice leaves Bobby's game alone.
    bob.say("NOTICE #lobby :C");
    ASSERT_TRUE(waitUntil([&] { return shownCount(w.lstGames) == 1; }));
    EXPECT_EQ(column(w.lstGames), QStringList{"Bobby"});

    bob.say("NOTICE #lobby :24C");
    ASSERT_TRUE(waitUntil([&] { return shownCount(w.lstGames) == 2; }));
    EXPECT_EQ(column(w.lstGames), (QStringList{"Bob", "Bobby"}));
    op.say("KICK #lobby Bob :enough");
    ASSERT_TRUE(waitUntil([&] { return w.chatText().contains("* Bob was wasted"); }));
    EXPECT_EQ(column(w.lstGames), QStringList{"Bobby"});
}

TEST_F(GameListLobbyTest, HostWithoutACountryIsSeenByOthers)
{
    frmSkelmar& w = startReady("watcher");
    connect(w);
    Player host;
    ASSERT_TRUE(host.join(irc.port(), "host"));
    // What a host with no country stored announces: the release code alone.
    host.say("NOTICE #lobby :2");
    ASSERT_TRUE(waitUntil([&] { return shownCount(w.lstGames) == 1; }));
    EXPECT_EQ(column(w.lstCountry), QStringList{"-"});
    EXPECT_EQ(column(w.lstVersion), QStringList{"10.5"});
}
