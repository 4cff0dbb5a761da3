/*
 * Checks what the window's shutdown leaves in the registry store. Closing the window, or calling
 * shutdown directly, writes the player name in the form GTA2 takes it. It also sets GTA2's network
 * defaults while keeping values already present, and saves the GTA2 folder only when its gta2.exe
 * is a known release. Each test starts the window through the shell fixture, whose endProcess hook
 * counts process ends so the test keeps running.
 */
#include "ShellFixture.h"

#include "lobby/LobbySession.h"
#include "support/PeFixture.h"

#include <QDir>
#include <QtEndian>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
// The same key putGta2 writes to, where GTA2's network values live.
const QString kNetworkKey = QStringLiteral("software\\dma design ltd\\gta2\\network");
}

TEST_F(ShellTest, ClosingTheWindowSavesNickFolderAndGta2Defaults)
{
    // The hyphen, the space and the "!" are all dropped on shutdown, leaving "JoeBob2".
    putGta2("PlayerName", "Joe-Bob 2!");
    const QString folder = home.filePath("gta2") + QLatin1Char('/');
    QDir().mkpath(folder);
    makeGta2Exe(folder, 10, 5, 0, 0);
    putSetting("GTA2folder", folder);
    // f_limit must survive as 5, while show_player_names is set to 1 over its 0.
    store->putDword(hkey::LocalMachine, kNetworkKey, "f_limit", 5);
    store->putDword(hkey::LocalMachine, kNetworkKey, "show_player_names", 0);

    frmSkelmar& w = start();
    w.close();

    EXPECT_EQ(processEnds, 1);
    EXPECT_TRUE(w.hasEnded());
    EXPECT_EQ(store->text(hkey::LocalMachine, kNetworkKey, "PlayerName"), QString("JoeBob2"));
    // A value that is missing, not a DWORD, or not four bytes reads as 0xFFFFFFFF, so it can never
    // pass a check for 0, 1 or 5.
    const auto dword = [&](const char* name) {
        const auto d = store->get(hkey::LocalMachine, kNetworkKey, QLatin1String(name));
        return d && d->type == regtype::Dword && d->bytes.size() == 4 ? qFromLittleEndian<quint32>(d->bytes.constData())
                                                                       : 0xFFFFFFFFu;
    };
    EXPECT_EQ(dword("show_player_names"), 1u);
    EXPECT_EQ(dword("f_limit"), 5u); // kept
    EXPECT_EQ(dword("game_time_limit"), 0u);
    EXPECT_EQ(dword("protocol_selected"), 0u);
    EXPECT_FALSE(store->get(hkey::LocalMachine, kNetworkKey, "UseConnectiond")); // no game joined
    EXPECT_EQ(store->text(hkey::LocalMachine, "SOFTWARE\\Skelmar", "GTA2folder"), folder);
}

TEST_F(ShellTest, FolderWithoutAKnownReleaseIsNotSaved)
{
    const QString folder = home.filePath("odd") + QLatin1Char('/');
    QDir().mkpath(folder);
    // Release 11.0 is not known, so the release code is "-" and the folder is not stored.
    makeGta2Exe(folder, 11, 0, 0, 0);
    frmSkelmar& w = start();
    w.txtGTA2folder->setText(folder);
    w.shutdown();
    EXPECT_EQ(w.core().gta2().releaseCode(), "-");
    EXPECT_FALSE(store->text(hkey::LocalMachine, "SOFTWARE\\Skelmar", "GTA2folder"));
}

TEST_F(ShellTest, EmptyNickBecomesGta2GuyOnScreenAndInTheStore)
{
    frmSkelmar& w = start();
    // An empty nick is replaced both in the field and in the stored PlayerName.
    w.txtNick->clear();
    w.shutdown();
    EXPECT_EQ(w.txtNick->text(), "GTA2Guy");
    EXPECT_EQ(store->text(hkey::LocalMachine, kNetworkKey, "PlayerName"), QString("GTA2Guy"));
}

// Closing while hosting is told to the lobby once: PlayWindowTest hosts for real through the
// Host button and closes the window.

TEST_F(ShellTest, NoCloseNoticeWithoutAHostedGame)
{
    frmSkelmar& w = start();
    w.shutdown();
    // With nothing hosted, shutdown sends no close notice, so no send failure reaches the chat,
    // and the process still ends exactly once.
    EXPECT_FALSE(w.chatText().contains("Unable to send data."));
    EXPECT_EQ(processEnds, 1);
}
