// scripts/lobby: a lobby a community or a LAN party runs, in the foreground, with the lines
// players need printed at start, until Ctrl+C.
#include "ScriptFixture.h"

#include <gtest/gtest.h>
#include <signal.h>

using namespace scripttest;

// Port 0 is passed for both servers, and the ports actually used are read back from the ini file
// the script writes.
TEST(LobbyScript, ServesTheChannelWithItsKeyAndPasswordAndTheBootstrapUntilCtrlC)
{
    QTemporaryDir dir;
    const QString iniOut = dir.filePath("lobby.ini");
    QProcess lobby;
    lobby.start(script("lobby"), {"--irc-port", "0", "--http-port", "0", "--channel", "party", "--key", "k3y",
                                  "--password", "s3cret", "--ini-out", iniOut});
    ASSERT_TRUE(lobby.waitForStarted());
    // Waiting also stops when the process exits, so a failed start shows its stderr rather than a
    // timeout.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(iniOut) || lobby.state() == QProcess::NotRunning; }));
    ASSERT_TRUE(QFile::exists(iniOut)) << lobby.readAllStandardError().toStdString();

    const quint16 ircPort = iniValue(iniOut, "lobby/port").toUShort();
    const QString direct = iniValue(iniOut, "bootstrap/direct");
    ASSERT_TRUE(direct.startsWith("127.0.0.1:") && direct.endsWith("/lobby/bootstrap.txt")) << direct.toStdString();
    const quint16 httpPort = direct.section(':', 1).section('/', 0, 0).toUShort();
    EXPECT_EQ(iniValue(iniOut, "bootstrap/proxy"), "http://" + direct);
    EXPECT_EQ(iniValue(iniOut, "lobby/channel"), "party");
    EXPECT_EQ(iniValue(iniOut, "lobby/key"), "k3y");
    EXPECT_EQ(iniValue(iniOut, "lobby/host"), "127.0.0.1");
    EXPECT_EQ(iniValue(iniOut, "lobby/password"), "s3cret");
    // What players copy from the screen is what was written for scripts.
    ASSERT_TRUE(waitUntil([&] { return lobby.peek(1 << 16).contains("Ctrl+C stops the lobby."); }));
    // peek() left the output unread, so readAllStandardOutput still holds the whole banner. That
    // banner must contain the ini file's text word for word.
    EXPECT_TRUE(QString::fromUtf8(lobby.readAllStandardOutput()).contains(readFile(iniOut)));

    // A player gets in with the password and the key; without the password nobody does.
    RawIrcClient player;
    ASSERT_TRUE(player.login(ircPort, "player", "s3cret")) << player.received.toStdString();
    player.say("JOIN #party k3y");
    EXPECT_TRUE(player.waitFor(" 366 player #party ")) << player.received.toStdString();
    // The stranger sends a wrong password and must get an ERROR line and never the 001 welcome.
    RawIrcClient stranger;
    stranger.socket.connectToHost(QHostAddress::LocalHost, ircPort);
    ASSERT_TRUE(stranger.socket.waitForConnected(5000));
    stranger.say("PASS vell");
    stranger.say("NICK stranger");
    stranger.say("USER stranger 0 * :stranger");
    EXPECT_TRUE(stranger.waitFor("ERROR :")) << stranger.received.toStdString();
    EXPECT_FALSE(stranger.received.contains(" 001 ")) << stranger.received.toStdString();

    // The bootstrap file names the same lobby, as mkbootstrap writes it.
    QProcess mk;
    mk.start(script("mkbootstrap"), {"--key", "k3y", "--channel", "party", "--host", "127.0.0.1", "--port",
                                     QString::number(ircPort)});
    ASSERT_TRUE(mk.waitForFinished());
    EXPECT_EQ(httpGet(httpPort, "/lobby/bootstrap.txt"), mk.readAllStandardOutput());
    // Nothing else of the lobby's folder is served: the server configuration holds the password.
    EXPECT_TRUE(httpGet(httpPort, "/ngircd.conf").isEmpty());
    // A path that climbs out of the served folder must return nothing either.
    EXPECT_TRUE(httpGet(httpPort, "/../ngircd.conf").isEmpty());

    ::kill(pid_t(lobby.processId()), SIGINT);
    // After the SIGINT sent just above, the script must exit normally with code 0, free both ports
    // and remove the ini file it wrote.
    ASSERT_TRUE(lobby.waitForFinished(15000));
    EXPECT_EQ(lobby.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(lobby.exitCode(), 0) << lobby.readAllStandardError().toStdString();
    EXPECT_FALSE(accepts(ircPort));
    EXPECT_FALSE(accepts(httpPort));
    EXPECT_FALSE(QFile::exists(iniOut));
}

// With --dir, the server's files are written into that folder and remain there after the lobby
// ends.
TEST(LobbyScript, ServerFilesGoWhereAskedAndStayThere)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("lan-party");
    QProcess lobby;
    // An empty --password lets players log in without sending PASS.
    lobby.start(script("lobby"), {"--irc-port", "0", "--http-port", "0", "--password", "", "--dir", folder,
                                  "--ini-out", dir.filePath("lobby.ini")});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath("lobby.ini")) || lobby.state() == QProcess::NotRunning; }));
    const quint16 ircPort = iniValue(dir.filePath("lobby.ini"), "lobby/port").toUShort();
    EXPECT_EQ(iniValue(dir.filePath("lobby.ini"), "lobby/password"), "");
    RawIrcClient player; // no password set: no PASS needed
    player.socket.connectToHost(QHostAddress::LocalHost, ircPort);
    ASSERT_TRUE(player.socket.waitForConnected(5000));
    player.say("NICK player");
    player.say("USER player 0 * :player");
    EXPECT_TRUE(player.waitFor(" 376 ")) << player.received.toStdString();

    // terminate() sends SIGTERM on Unix, and the folder's files must still be there after the
    // exit.
    lobby.terminate();
    ASSERT_TRUE(lobby.waitForFinished(15000));
    for (const char* file : {"ngircd.conf", "motd.txt", "ngircd.log", "http.log", "www/lobby/bootstrap.txt"})
        EXPECT_TRUE(QFile::exists(folder + "/" + file)) << file;
}

TEST(LobbyScript, RefusesSettingsItCannotServeAndSaysWhy)
{
    struct Case {
        QStringList args;
        const char* says;
    };
    const Case cases[] = {
        {{"--listen", "0.0.0.0"}, "give --host"},
        {{"--listen", "lan.example"}, "is not an IP address"},
        {{"--host", "a host"}, "is not a host name or address"},
        {{"--channel", "#party"}, "without its leading '#'"},
        {{"--key", "two words"}, "--key may only hold"},
        {{"--password", "pass\nListen = 0.0.0.0"}, "--password may only hold"},
        {{"--irc-port", "80"}, "at least 100"},
        {{"--http-port", "70000"}, "is not a port"},
    };
    // Every bad setting must end the script with exit code 2 and a reason on stderr.
    for (const Case& c : cases) {
        QProcess lobby;
        lobby.start(script("lobby"), c.args);
        ASSERT_TRUE(lobby.waitForFinished(15000));
        EXPECT_EQ(lobby.exitCode(), 2) << c.args.join(' ').toStdString();
        const QString said = QString::fromUtf8(lobby.readAllStandardError());
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
    }
}
