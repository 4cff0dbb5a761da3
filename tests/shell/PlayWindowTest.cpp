// What only the window wires for hosting and joining, through its own controls: the Host
// button, a double-click on a row of the game list, the close box, the GTA2 folder controls and
// the key blocker's box. GTA2's network window is one the test opens and closes; GTA2 itself is
// a runner script that notes its calls.
#include "ConnectedWindowFixture.h"

#include "gta2/Gta2NetworkValues.h"
#include "session/ScriptedServices.h"
#include "support/Gta2ByTest.h"
#include "support/PeFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHostAddress>
#include <QListView>

namespace {
QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class PlayWindowTest : public ConnectedWindowTest {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<Gta2WindowsByTest>();
        gta2Windows = scripted.get();
        windows = std::move(scripted);
        // Hosting here must not look for a router on the machine's own network.
        ShellTest::SetUp();
        settings->setOpenRouterPorts(false);
        writeRunner();
        // Addresses are their own answer; no name resolves (and nothing is asked of a real resolver).
        names.autoAnswer = [](const QString& name) {
            return QHostAddress(name).protocol() == QAbstractSocket::IPv4Protocol ? name : QString();
        };
        lookup = &names;
        pings.autoAnswer = 10;
        startConnected();
        // Announcements and join notices without the router mark, whatever this machine's addresses.
        w().core().setBehindRouter(false);
        // GTA2 10.5 chosen from the menu, as a user would.
        const QString folder = home.filePath("gta2");
        QDir().mkpath(folder);
        makeGta2Exe(folder, 10, 5, 0, 0);
        dialogs.folders = {folder};
        w().mnuSettingsGTA2EXE->trigger();
        ASSERT_EQ(w().lblGTA2ver->text(), QStringLiteral("10.5"));
        w().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
        serverSends(":irc.test.local 001 me :hi\r\n:irc.test.local 376 me :end\r\n"
                    ":me!u@127.0.0.1 JOIN #lobby\r\n:irc.test.local 353 me = #lobby :me alice bob\r\n"
                    ":irc.test.local 366 me #lobby :end\r\n");
        ASSERT_TRUE(QTest::qWaitFor([this] { return w().cmdHost->isEnabled(); }, 5000)) << w().chatText().toStdString();
        sentLines();
        markChat();
    }

    void writeRunner()
    {
        gta2Launch = recordingGta2Runner(QDir(home.path()));
        ASSERT_TRUE(gta2Launch);
    }
    QString runnerLog() const { return recordedGta2RunnerCalls(QDir(home.path())); }
    QByteArray storedAddress() const
    {
        const std::optional<RegData> v = store->get(hkey::LocalMachine, gta2net::kKey, QStringLiteral("TCPIPAddrStringd"));
        return v ? v->bytes : QByteArray();
    }
    bool folderControlsEnabled() { return w().txtGTA2folder->isEnabled() && w().mnuSettingsGTA2EXE->isEnabled(); }

    // Two games listed, "alice" and "bob" (in the list's order); returns the second row's host
    // after a double-click on that row, once the window has asked the server about it.
    QString doubleClickSecondRow()
    {
        serverSends(":alice!u@127.0.0.1 NOTICE #lobby :24C\r\n:bob!u@127.0.0.1 NOTICE #lobby :24C\r\n");
        EXPECT_TRUE(QTest::qWaitFor([this] { return shownCount(w().lstGames) == 2; }, 5000));
        const QString host = shownRows(w().lstGames).value(1);
        QListView* list = w().lstGames;
        const QModelIndex second = list->model()->index(1, list->modelColumn());
        // The view lays its rows out in the event loop after they came.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->viewport()->rect().contains(list->visualRect(second)); }, 5000));
        const QRect row = list->visualRect(second);
        // A double-click as the system gives it: press and release, then the double-click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        EXPECT_EQ(sentLines(), (QStringList{"WHO " + host, "NOTICE " + host + " :J"}));
        EXPECT_FALSE(list->isEnabled()) << "the list waits for the host's address";
        return host;
    }
    void whoReply(const QString& nick, const QString& host)
    {
        serverSends(QStringLiteral(":irc.test.local 352 me #lobby u %1 irc.test.local %2 H :0 x\r\n").arg(host, nick).toUtf8());
    }

    Gta2WindowsByTest* gta2Windows = nullptr;
    ScriptedNames names;
};
} // namespace

TEST_F(PlayWindowTest, HostingLocksTheFolderAndTheHostedGamesEndTicksTheKeyBlocker)
{
    settings->setCheck(Settings::Check::DisableKeys, 1);
    gta2Windows->open = {QStringLiteral("Network GTA2")};
    ASSERT_TRUE(folderControlsEnabled());
    ASSERT_FALSE(w().chkDisable->isChecked());

    QTest::mouseClick(w().cmdHost, Qt::LeftButton);
    const QStringList announced = sentLines();
    ASSERT_EQ(announced.size(), 1) << announced.join(u'\n').toStdString();
    EXPECT_TRUE(announced[0].startsWith(QStringLiteral("NOTICE #lobby :2"))) << "10.5's announcement";
    EXPECT_FALSE(w().txtGTA2folder->isEnabled());
    EXPECT_FALSE(w().mnuSettingsGTA2EXE->isEnabled());
    EXPECT_FALSE(w().cmdHost->isEnabled());
    EXPECT_EQ(shownRows(w().lstGames).value(0), QStringLiteral("me"));

    // The network window closes: the game is over for the lobby, the folder may change again,
    // and the box shows the blocker the game's start switched on.
    gta2Windows->open.clear();
    ASSERT_TRUE(QTest::qWaitFor([this] { return folderControlsEnabled(); }, 10000));
    EXPECT_EQ(sentLines(), QStringList{QStringLiteral("NOTICE #lobby :C")});
    EXPECT_TRUE(w().chkDisable->isChecked());
    EXPECT_TRUE(w().cmdHost->isEnabled());
}

TEST_F(PlayWindowTest, ClosingTheWindowWhileHostingTellsTheLobby)
{
    gta2Windows->open = {QStringLiteral("Network GTA2")};
    QTest::mouseClick(w().cmdHost, Qt::LeftButton);
    ASSERT_EQ(sentLines().size(), 1);

    w().close();
    EXPECT_EQ(processEnds, 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            received += peer->readAll();
            return received.contains("NOTICE #lobby :C\r\n");
        },
        5000))
        << received.toStdString();
    EXPECT_EQ(received.count("NOTICE #lobby :C\r\n"), 1);
}

TEST_F(PlayWindowTest, ADoubleClickOnTheSecondRowJoinsThatRowsHost)
{
    const QString secondHost = doubleClickSecondRow();
    const QString firstHost = shownRows(w().lstGames).value(0);
    ASSERT_FALSE(secondHost.isEmpty());
    ASSERT_NE(secondHost, firstHost);

    // The server names both hosts; only the one asked about counts.
    whoReply(firstHost, QStringLiteral("127.0.0.66"));
    whoReply(secondHost, QStringLiteral("127.0.0.7"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return runnerLog().contains(QStringLiteral("gta2.exe -n")); }, 30000))
        << w().chatText().toStdString();
    EXPECT_TRUE(storedAddress().startsWith(utf16(QStringLiteral("127.0.0.7")))) << storedAddress().toHex().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return w().lstGames->isEnabled(); }, 5000));
}

// A join that cannot go on gives the list back and says why, in the chat view.
TEST_F(PlayWindowTest, AJoinThatCannotGoOnGivesTheListBackAndSaysWhy)
{
    // The server names a host that does not resolve.
    QString host = doubleClickSecondRow();
    whoReply(host, QStringLiteral("nowhere.invalid"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return w().lstGames->isEnabled(); }, 5000));
    EXPECT_TRUE(w().chatText().contains(QStringLiteral("The address of %1's computer (nowhere.invalid) could not be found")
                                            .arg(host)))
        << w().chatText().toStdString();

    // gta2.exe is gone by the time the host's address comes, and the folder picker it opens is
    // cancelled.
    host = doubleClickSecondRow();
    ASSERT_TRUE(QFile::remove(home.filePath("gta2/gta2.exe")));
    dialogs.folders.clear();
    markChat();
    whoReply(host, QStringLiteral("127.0.0.7"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return w().lstGames->isEnabled(); }, 5000));
    EXPECT_TRUE(newChat().join(u'\n').contains(QStringLiteral("gta2.exe was not found in the GTA2 folder")))
        << newChat().join(u'\n').toStdString();
    EXPECT_FALSE(runnerLog().contains(QStringLiteral("gta2.exe -n"))) << runnerLog().toStdString();
    EXPECT_TRUE(storedAddress().isEmpty());
}
