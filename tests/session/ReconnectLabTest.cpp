// Staying in the lobby with real servers: a server restarted under the player, a server that
// freezes with the link open while a second one behind the same lobby name lives on, and the
// ends that must not bring the player back by themselves.
#include "ScriptedServices.h"
#include "SessionEvents.h"
#include "support/IniFileWriter.h"
#include "support/LinkedLobbyLab.h"
#include "support/LocalServers.h"

#include "lobby/LobbyConnector.h"
#include "lobby/LobbyKeeper.h"
#include "lobby/LobbySession.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>

namespace {
constexpr char kLobbyName[] = "lobby.lab.test";

// Another user of the lab, as a plain IRC client on one of its servers.
class LabClient {
public:
    bool login(const QString& address, quint16 port, const QByteArray& nick)
    {
        socket.connectToHost(QHostAddress(address), port);
        if (!socket.waitForConnected(5000))
            return false;
        say("PASS vell");
        say("NICK " + nick);
        say("USER " + nick + " 0 * :" + nick);
        return waitFor(" 376 ");
    }
    void say(const QByteArray& line)
    {
        socket.write(line + "\r\n");
        socket.flush();
    }
    bool waitFor(const QByteArray& text, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] {
            received += socket.readAll();
            return received.contains(text);
        }, timeoutMs);
    }
    QTcpSocket socket;
    QByteArray received;
};

// Figures the runs print, for the notes on how fast the lobby comes back.
void figure(const char* what, qint64 ms) { std::cout << "[figure] " << what << ": " << ms << " ms" << std::endl; }

// Set to measure with the program's own intervals (60 s of quiet, 30 s for the answer, 30 s
// for a greeting) instead of the tests' short ones.
bool realIntervals() { return qEnvironmentVariableIsSet("SKELMAR_LAB_REAL_INTERVALS"); }
} // namespace

class ReconnectLab : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bootstrap.put(QStringLiteral("/lobby/bootstrap.txt"), "0"));
        ASSERT_TRUE(bootstrap.start()) << bootstrap.why().toStdString();
        session = std::make_unique<LobbySession>(names, pings, Configuration::ofHome(home.path()));
        session->findChild<QTimer*>(QStringLiteral("timerStatus"))->setInterval(100);
        connector = std::make_unique<LobbyConnector>(*session, Configuration::ofHome(home.path()));
        keeper = std::make_unique<LobbyKeeper>(*session, *connector, [this] { return allowed; });
        events = std::make_unique<SessionEvents>(*session, Configuration::ofHome(home.path()));
        QObject::connect(keeper.get(), &LobbyKeeper::reconnectEvent, events.get(), [this](const ReconnectEvent& e) {
            events->all << "keeper " + reconnectLine(e).text;
        });
        QObject::connect(connector.get(), &LobbyConnector::chatLine, events.get(),
                         [this](const QString& text) { events->all << "connector " + text; });
        QObject::connect(keeper.get(), &LobbyKeeper::statusText, events.get(),
                         [this](const QString& text) { statuses << text; });
        QObject::connect(keeper.get(), &LobbyKeeper::connectionEnded, events.get(),
                         [this](bool retrying) { ended << retrying; });
        QObject::connect(session.get(), &LobbySession::loginComplete, events.get(), [this] { ++logins; });
    }
    void TearDown() override
    {
        keeper.reset();
        connector.reset();
        events.reset();
        session.reset();
    }

    void useLobby(const QString& host, quint16 port)
    {
        ASSERT_TRUE(writeIniFile(home.filePath(QStringLiteral("skelmar.ini")),
                                 "[bootstrap]\ndirect = 127.0.0.1:" + QByteArray::number(bootstrap.port()) +
                                     "/lobby/bootstrap.txt\n[lobby]\nhost = " + host.toLatin1() +
                                     "\nport = " + QByteArray::number(port) +
                                     "\nchannel = lobby\nkey = abc\npassword = vell\nreport_nick =\n"));
    }

    void connectPlayer(const char* nick = "player")
    {
        LobbyLogin login;
        login.nick = QString::fromLatin1(nick);
        login.countryCode = QStringLiteral("-");
        login.releaseCode = QStringLiteral("2");
        const int before = logins;
        keeper->connectToLobby(ProxySettings{}, login);
        ASSERT_TRUE(QTest::qWaitFor([&] { return logins > before; }, 20000)) << said();
    }

    bool backInTheChannel(int timeoutMs)
    {
        const int before = logins;
        return QTest::qWaitFor([&] { return logins > before; }, timeoutMs);
    }

    std::string said() const { return events->all.join(u'\n').toStdString(); }
    bool saidStarting(const QString& start) const
    {
        return std::any_of(events->all.begin(), events->all.end(), [&](const QString& e) { return e.startsWith(start); });
    }

    QTemporaryDir home;
    ScriptedNames names;
    ScriptedPings pings;
    localservers::HttpServer bootstrap;
    std::unique_ptr<LobbySession> session;
    std::unique_ptr<LobbyConnector> connector;
    std::unique_ptr<LobbyKeeper> keeper;
    std::unique_ptr<SessionEvents> events;
    QStringList statuses;
    QList<bool> ended;
    int logins = 0;
    bool allowed = true;
};

TEST_F(ReconnectLab, ARestartedServerHasThePlayerBackWithoutAClick)
{
    const QString address = QStringLiteral("127.0.0.2");
    linkedlab::LabServer server(address, linkedlab::freePortOn({address}), {}, false);
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    ASSERT_NO_FATAL_FAILURE(useLobby(address, server.port()));
    ASSERT_NO_FATAL_FAILURE(connectPlayer());

    QElapsedTimer down;
    down.start();
    server.kill();
    // The outage lasts three seconds: the first attempt (after about two) meets a closed port.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saidStarting("keeper Reconnecting failed ("); }, 15000)) << said();
    ASSERT_TRUE(QTest::qWaitFor([&] { return down.elapsed() >= 3000; }, 5000));
    ASSERT_TRUE(server.start()) << server.why().toStdString();

    ASSERT_TRUE(backInTheChannel(60000)) << said();
    figure("back in the channel after a 3 s server restart", down.elapsed());
    EXPECT_TRUE(saidStarting("keeper Connection lost (the server closed the connection")) << said();
    EXPECT_TRUE(statuses.contains("Reconnecting"));
    EXPECT_EQ(statuses.last(), "Connected");
    EXPECT_TRUE(events->all.contains("names player")) << said();
    EXPECT_FALSE(keeper->isReconnecting());
}

// What the server or the user means is not undone by trying again.
TEST_F(ReconnectLab, NoReconnectAfterDisconnectKickBanOrARefusedFirstNick)
{
    const QString address = QStringLiteral("127.0.0.2");
    linkedlab::LabServer server(address, linkedlab::freePortOn({address}), {}, false);
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    ASSERT_NO_FATAL_FAILURE(useLobby(address, server.port()));
    LabClient op;
    ASSERT_TRUE(op.login(address, server.port(), "op"));
    op.say("OPER testop testop");
    op.say("JOIN #lobby abc");
    op.say("MODE #lobby +o op");
    ASSERT_TRUE(op.waitFor(" 366 "));

    struct Case {
        const char* name;
        std::function<void()> act; // what ends the connection
        LobbyEndKind kind;
    };
    const Case cases[] = {
        {"the user's Disconnect", [&] { keeper->disconnectFromLobby(); }, LobbyEndKind::UserDisconnect},
        {"a kick", [&] { op.say("KICK #lobby player :out"); }, LobbyEndKind::Kicked},
        // Banned, then thrown off the server: the attempt after the loss meets the ban.
        {"a ban met when coming back",
         [&] {
             op.say("MODE #lobby +b player!*@*");
             op.say("KILL player :away with you");
         },
         LobbyEndKind::Refused},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(connectPlayer());
        QSignalSpy ends(session.get(), &LobbySession::disconnected);
        ended.clear();
        c.act();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty() && !ended.last(); }, 20000)) << c.name << "\n" << said();
        EXPECT_EQ(ends.last().at(0).value<LobbyEnd>().kind, c.kind) << c.name;
        EXPECT_FALSE(keeper->isReconnecting()) << c.name;
        EXPECT_EQ(keeper->pendingWaitMs(), 0) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !statuses.isEmpty() && statuses.last() == "Disconnected"; }, 5000)) << c.name;
    }
    op.say("MODE #lobby -b player!*@*");

    // The name is somebody else's at the first login of a run: that is the user's to change.
    LabClient holder;
    ASSERT_TRUE(holder.login(address, server.port(), "taken"));
    ended.clear();
    LobbyLogin login;
    login.nick = QStringLiteral("taken");
    login.countryCode = QStringLiteral("-");
    login.releaseCode = QStringLiteral("2");
    QSignalSpy ends(session.get(), &LobbySession::disconnected);
    keeper->connectToLobby(ProxySettings{}, login);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 20000)) << said();
    EXPECT_EQ(ended, QList<bool>{false});
    EXPECT_EQ(ends.last().at(0).value<LobbyEnd>().kind, LobbyEndKind::NickInUse);
    EXPECT_FALSE(keeper->isReconnecting());
    EXPECT_TRUE(events->all.contains("chat[Error] <!> Your name is either in use or contains illegal characters."));
}

// The player's server freezes with the connection open: the quiet link is noticed, the next
// address of the lobby name is taken, and the nick the frozen server still holds there (until
// the two servers split) is waited out rather than taken for a refusal.
TEST_F(ReconnectLab, AFrozenServerIsNoticedAndTradedForTheOtherOfTheName)
{
    const QStringList addresses{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};
    if (!linkedlab::insidePrivateHosts()) {
        bool passed = false;
        const QString output = linkedlab::privateHostsRun(
            "127.0.0.1 localhost\n127.0.0.2 " + QByteArray(kLobbyName) + "\n127.0.0.3 " + QByteArray(kLobbyName) + "\n",
            passed, realIntervals() ? 600000 : 240000);
        for (const QString& line : output.split(u'\n'))
            if (line.startsWith(QLatin1String("[figure]")))
                std::cout << line.toStdString() << std::endl;
        EXPECT_TRUE(passed) << output.toStdString();
        return;
    }
    linkedlab::LinkedLobby lab(addresses);
    ASSERT_TRUE(lab.start()) << lab.why().toStdString();
    ASSERT_TRUE(lab.waitUntilLinked()) << lab.why().toStdString();
    ASSERT_NO_FATAL_FAILURE(useLobby(QString::fromLatin1(kLobbyName), lab.port()));
    if (!realIntervals()) {
        session->setDeadLinkTimesMs(3000, 2000);
        keeper->setLoginDeadlinesMs(60000, 3000);
        // Attempts alternate between the living server and the frozen one until the two
        // split: a lower ceiling keeps the waits of a slow split short.
        keeper->setBackoffTimes({2000, 8000, 0.2});
    }
    ASSERT_NO_FATAL_FAILURE(connectPlayer());
    ASSERT_EQ(connector->lastAddress(), addresses.at(0)) << "the first address of the name comes first";

    QSignalSpy ends(session.get(), &LobbySession::disconnected);
    QElapsedTimer frozen;
    frozen.start();
    ASSERT_TRUE(lab.server(0).freeze());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, realIntervals() ? 120000 : 30000)) << said();
    figure("frozen server noticed", frozen.elapsed());
    EXPECT_EQ(ends.first().at(0).value<LobbyEnd>().kind, LobbyEndKind::DeadLink);
    EXPECT_TRUE(saidStarting("keeper Connection lost (the server stopped answering). Trying again in ")) << said();

    ASSERT_TRUE(backInTheChannel(realIntervals() ? 300000 : 90000)) << said();
    figure("back in the channel through the other server", frozen.elapsed());
    EXPECT_EQ(connector->lastAddress(), addresses.at(1));
    EXPECT_TRUE(saidStarting("keeper Your name player is still held by your old connection on the server. Keeping it "
                             "and trying again in "))
        << said();
    EXPECT_EQ(session->ownNick(), "player");
    EXPECT_EQ(statuses.last(), "Connected");
    ASSERT_TRUE(lab.server(0).thaw());
}
