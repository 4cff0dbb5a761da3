// Connections that end at any point, and the login after each. The server's bytes arrive in
// pieces, name lookups and pings are answered in an order the input picks, and the connection
// ends where the input says: the server closes it, the link breaks, the dead-link watch gives
// up, the login deadline passes, the user disconnects, or the server's own lines end it (a
// kick, a ban, a refused nick). Mid-line, mid-login, while lines wait for their host's facts or
// for a WHO reply's address: after every end a fresh login must work as on a new session.
//  - The end says why, and the reconnect rule retries a lost link but not what the user or
//    the server meant.
//  - At the end the user and game lists are empty and nothing of the old connection is held.
//  - Nothing of the old connection is handed on after its end, not even a line whose host's
//    address or ping is answered only after the cut.
//  - The fresh login (001, 376, the own JOIN, 353, 366) gives exactly its own signals, sends
//    its own lines, shows the status Connected and lists the new channel's users.
//  - The dead-link watch starts afresh: the first status tick after the login asks with a new
//    PING instead of giving up on the one asked before the cut.
//
// Input: one byte that seeds the plan (pieces, answers, what ends the last connection), then
// the server's bytes, in which a NUL and the byte after it are an action instead of data:
//   0 the server closes the connection    1 the link breaks
//   2 the status tick (the dead-link watch asks after the greeting and gives up at the next)
//   3 the login deadline passes (while the greeting is awaited)
//   4 the user's Disconnect               5 the server answers our own PING
//   6 every open lookup and ping is answered   7 the event loop runs
#include "support/FuzzCheck.h"
#include "support/HostFactsByName.h"

#include "games/GameListModel.h"
#include "lobby/GameListFeed.h"
#include "lobby/LobbyKeeper.h"
#include "lobby/LobbySession.h"
#include "lobby/UserListModel.h"

#include "ScriptedServices.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>

namespace {

// The facts of a host are functions of what was asked, as in the session target.
using fuzz::addressOf;
using fuzz::mix;

std::optional<int> pingOf(const QString& address)
{
    return mix(address) % 3 == 0 ? std::nullopt : std::optional<int>(int(mix(address) % 400 + 1));
}

// Names the signal it heard.
class SignalNames : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString&)> heard;

public slots:
    void fired() { heard(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name())); }
};

struct Plan {
    quint32 state;
    quint32 next()
    {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    }
};

const QByteArray kFreshLogin = ":irc.test.local 001 alice :Welcome to the lobby\r\n"
                               ":irc.test.local 376 alice :End of MOTD command\r\n"
                               ":alice!~a@203.0.113.7 JOIN :#lobby\r\n"
                               ":irc.test.local 353 alice = #lobby :alice @bob\r\n"
                               ":irc.test.local 366 alice #lobby :End of NAMES list\r\n";
const QStringList kFreshLoginEvents = {"connected", "greeting ended", "userJoined", "names alice bob",
                                       "login complete"};

LobbyLogin aliceLogin()
{
    LobbyLogin login;
    login.host = QStringLiteral("irc.test.local");
    login.nick = QStringLiteral("alice");
    login.channel = QStringLiteral("#lobby");
    login.channelKey = QStringLiteral("abc");
    login.countryCode = QStringLiteral("-");
    login.releaseCode = QStringLiteral("2");
    return login;
}

// How a connection ended by the harness's own hand may end: as asked, or earlier by a line of
// the server handed on before it (a kick among the lines that arrived before a close).
bool isServersOwnEnd(LobbyEndKind kind)
{
    return kind == LobbyEndKind::Kicked || kind == LobbyEndKind::Refused || kind == LobbyEndKind::NickInUse ||
           kind == LobbyEndKind::NickInvalid;
}

// Lost links are tried again; what the user or the server meant is not. A nick still held is
// tried again: after a loss the old connection may hold it until the server notices.
bool shouldRetry(LobbyEndKind kind)
{
    switch (kind) {
    case LobbyEndKind::ServerClosed:
    case LobbyEndKind::SocketError:
    case LobbyEndKind::DeadLink:
    case LobbyEndKind::LoginDeadline:
    case LobbyEndKind::NickInUse: return true;
    default: return false;
    }
}

class Run {
public:
    explicit Run(quint8 seed)
        : plan{seed * 2654435761u + 11}
    {
        names.autoAnswer.reset();
        pings.answersByItself = false;
        session.setLookupDeadlineMs(24 * 60 * 60 * 1000);
        // Asked at the first tick after the greeting, given up at the next: a tick is an action
        // of the input, never a matter of time.
        session.setDeadLinkTimesMs(0, 0);
        users.follow(session);
        record();
    }

    void play(const QByteArray& script)
    {
        begin();
        qsizetype at = 0;
        while (at < script.size()) {
            const qsizetype action = script.indexOf('\0', at);
            const qsizetype dataEnd = action < 0 ? script.size() : action;
            feed(script.mid(at, dataEnd - at));
            if (action < 0 || action + 1 >= script.size())
                break;
            act(quint8(script[action + 1]));
            at = action + 2;
        }
        // Whatever waits is answered (a line that is never handed on is lost to the user); then
        // the last connection ends too, and the login after it is checked like every other.
        answerAll();
        settle();
        afterEnd();
        FUZZ_CHECK(connectionOpen && session.heldLineCount() == 0, describe("lines were never handed on"));
        const quint8 lastEnds[] = {0, 1, 4};
        act(lastEnds[plan.next() % 3]);
    }

private:
    void record()
    {
        const auto add = [this](const QString& entry) {
            FUZZ_CHECK(connectionOpen, describe("after the end of its connection: " + entry));
            events << entry;
        };
        // Connected after the lists' own handlers, so they have done their part by then.
        QObject::connect(&session, &LobbySession::disconnected, &session, [this](const LobbyEnd& end) {
            FUZZ_CHECK(connectionOpen, describe("a second end"));
            connectionOpen = false;
            ended = true;
            lastEnd = end;
            events << QStringLiteral("disconnected");
            // The server's reason for a close is its ERROR line on this connection, never one
            // an earlier connection heard.
            FUZZ_CHECK(end.kind != LobbyEndKind::ServerClosed || end.detail.isEmpty() ||
                           fedThisConnection.toUpper().contains("ERROR"),
                       describe("a close with an old reason: " + end.detail));
            FUZZ_CHECK(users.rowCount() == 0, describe("users left listed at the end"));
            FUZZ_CHECK(games.rowCount() == 0, describe("games left listed at the end"));
            FUZZ_CHECK(session.heldLineCount() == 0 && !session.hasLinesToHandleNow(), describe("lines held at the end"));
            FUZZ_CHECK(!session.isConnected() && !session.isLoggedIn(), describe("still connected at the end"));
        });
        QObject::connect(&session, &LobbySession::connected, &session, [add] { add(QStringLiteral("connected")); });
        QObject::connect(&session, &LobbySession::greetingEnded, &session, [add] { add(QStringLiteral("greeting ended")); });
        QObject::connect(&session, &LobbySession::namesReceived, &session,
                         [add](const QStringList& nicks) { add(QStringLiteral("names ") + nicks.join(u' ')); });
        QObject::connect(&session, &LobbySession::loginComplete, &session, [add] { add(QStringLiteral("login complete")); });
        QObject::connect(&session, &LobbySession::nickRefused, &session, [add] { add(QStringLiteral("nick refused")); });
        // Every other signal comes from a line of the server: heard by its name, whatever it carries.
        signalNames.heard = add;
        const QMetaObject& meta = LobbySession::staticMetaObject;
        const QMetaMethod fired = signalNames.metaObject()->method(signalNames.metaObject()->indexOfSlot("fired()"));
        const QList<QByteArray> typed = {"statusChanged", "sessionEvent",  "connected",     "disconnected",
                                         "greetingEnded", "namesReceived", "loginComplete", "nickRefused"};
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod signal = meta.method(i);
            if (signal.methodType() == QMetaMethod::Signal && !typed.contains(signal.name()))
                QObject::connect(&session, signal, &signalNames, fired);
        }
        QObject::connect(&session, &LobbySession::statusChanged, &session, [this](LobbyStatus status) { lastStatus = status; });
    }

    void begin()
    {
        session.setLoginDeadlineMs(60000);
        connectionOpen = true;
        ended = false;
        fedThisConnection.clear();
        session.beginLoginForTesting(aliceLogin());
        const QByteArray sent = session.takeSentForTesting();
        FUZZ_CHECK(sent.startsWith("NICK alice\r\nUSER alice "), describe("login lines: " + QString::fromLatin1(sent)));
    }

    // The server's bytes in pieces the plan cuts, with answers and the event loop between them.
    void feed(const QByteArray& bytes)
    {
        qsizetype at = 0;
        while (at < bytes.size() && connectionOpen && linkUp) {
            const quint32 roll = plan.next();
            const qsizetype length = qMin(bytes.size() - at, (roll % 4 == 0) ? qsizetype(roll % 5) : qsizetype(roll % 600));
            session.feedForTesting(bytes.mid(at, length));
            fedThisConnection += bytes.mid(at, length);
            at += length;
            for (quint32 answers = plan.next() % 4; answers > 0 && answerOne(); --answers) {
            }
            if (plan.next() % 2 == 0)
                QCoreApplication::processEvents();
        }
        afterEnd();
    }

    void act(quint8 action)
    {
        if (!connectionOpen)
            return;
        switch (action % 8) {
        case 0:
        case 1: {
            const bool serverClosed = action % 8 == 0;
            session.loseLinkForTesting(serverClosed);
            linkUp = false;
            // Lines that arrived before the failure are handed on before it ends the connection,
            // those waiting for their host's facts are dropped with it.
            for (int round = 0; round < 100000 && connectionOpen; ++round) {
                if (plan.next() % 2 == 0)
                    answerOne();
                if (plan.next() % 2 == 0)
                    QCoreApplication::processEvents();
                fire("timerStatus");
            }
            FUZZ_CHECK(!connectionOpen, describe("a lost link never ended the connection"));
            expectEnd(serverClosed ? LobbyEndKind::ServerClosed : LobbyEndKind::SocketError);
            break;
        }
        case 2: {
            const bool greeted = !loginTimer()->isActive();
            const bool asked = pingAsked;
            fire("timerStatus");
            const QByteArray sent = session.takeSentForTesting();
            if (sent.contains("PING :skelmar-alive-")) {
                ownToken = sent.mid(sent.indexOf("PING :") + 6).split('\r').first();
                pingAsked = true;
            }
            if (greeted && asked)
                expectEnd(LobbyEndKind::DeadLink);
            else
                FUZZ_CHECK(connectionOpen, describe("a status tick ended a healthy connection"));
            break;
        }
        case 3:
            if (loginTimer()->isActive()) {
                fire("timLogin");
                expectEnd(LobbyEndKind::LoginDeadline);
            }
            break;
        case 4:
            session.disconnectFromLobby();
            expectEnd(LobbyEndKind::UserDisconnect);
            break;
        case 5:
            if (!ownToken.isEmpty())
                feed(":irc.test.local PONG irc.test.local :" + ownToken + "\r\n");
            break;
        case 6: answerAll(); break;
        case 7: QCoreApplication::processEvents(); break;
        }
        afterEnd();
    }

    // A connection the harness ended must end as asked (or earlier, by the server's own line).
    void expectEnd(LobbyEndKind kind)
    {
        FUZZ_CHECK(ended, describe(QStringLiteral("no end for %1").arg(int(kind))));
        FUZZ_CHECK(lastEnd.kind == kind || isServersOwnEnd(lastEnd.kind),
                   describe(QStringLiteral("ended as %1, not %2").arg(int(lastEnd.kind)).arg(int(kind))));
    }

    // After an end: the reconnect rule, then the next login.
    void afterEnd()
    {
        if (!ended || connectionOpen)
            return;
        FUZZ_CHECK(LobbyKeeper::isWorthRetrying(lastEnd.kind) == shouldRetry(lastEnd.kind),
                   describe(QStringLiteral("retry rule for end %1").arg(int(lastEnd.kind))));
        relogin();
    }

    // A fresh login right after an end, with the old connection's lookups and pings answered
    // before and during it: only the new connection's signals may come.
    void relogin()
    {
        for (quint32 answers = plan.next() % 4; answers > 0 && answerOne(); --answers)
            QCoreApplication::processEvents();
        const qsizetype mark = events.size();
        begin();
        linkUp = true;
        pingAsked = false;
        const QByteArray oldToken = ownToken;
        feed(kFreshLogin);
        FUZZ_CHECK(connectionOpen, describe("the fresh login ended"));
        answerAll();
        settle();
        FUZZ_CHECK(events.mid(mark) == kFreshLoginEvents, describe("the fresh login's signals"));
        FUZZ_CHECK(session.isLoggedIn() && session.status() == LobbyStatus::Connected, describe("not logged in"));
        FUZZ_CHECK(users.users().nicks() == QStringList({"alice", "bob"}), describe("users: " + users.users().nicks().join(u' ')));
        FUZZ_CHECK(games.rowCount() == 0, describe("games listed after the fresh login"));
        const QByteArray sent = session.takeSentForTesting();
        FUZZ_CHECK(sent.contains("JOIN #lobby abc\r\n"), describe("fresh login sent: " + QString::fromLatin1(sent)));
        // The watch asks afresh: an old PING is not awaited on the new connection.
        fire("timerStatus");
        FUZZ_CHECK(connectionOpen && session.shownStatus() == LobbyStatus::Connected && lastStatus == LobbyStatus::Connected,
                   describe("the first tick after the fresh login"));
        const QByteArray asked = session.takeSentForTesting();
        FUZZ_CHECK(asked.startsWith("PING :skelmar-alive-"), describe("no PING of our own after the fresh login"));
        ownToken = asked.mid(6).split('\r').first();
        FUZZ_CHECK(ownToken != oldToken, describe("a PING token used twice"));
        pingAsked = true;
        if (plan.next() % 2 == 0 && !oldToken.isEmpty())
            feed(":irc.test.local PONG irc.test.local :" + oldToken + "\r\n");
        FUZZ_CHECK(events.size() == mark + kFreshLoginEvents.size(), describe("the answer to an old PING was handed on"));
    }

    QTimer* loginTimer() const { return session.findChild<QTimer*>(QStringLiteral("timLogin")); }

    // A timer's turn now, as if its time had come.
    void fire(const char* name)
    {
        QTimer* timer = session.findChild<QTimer*>(QLatin1String(name));
        FUZZ_CHECK(timer && timer->isActive(), QString::fromLatin1(name));
        QTimerEvent event(timer->timerId());
        QCoreApplication::sendEvent(timer, &event);
    }

    template <typename Requests>
    static std::vector<size_t> open(const Requests& requests)
    {
        std::vector<size_t> open;
        for (size_t i = 0; i < requests.size(); ++i)
            if (!requests[i].answered)
                open.push_back(i);
        return open;
    }

    bool answerOne()
    {
        const std::vector<size_t> lookups = open(names.requests);
        const std::vector<size_t> echoes = open(pings.requests);
        if (lookups.empty() && echoes.empty())
            return false;
        if (echoes.empty() || (!lookups.empty() && plan.next() % 2 == 0)) {
            const size_t i = lookups[plan.next() % lookups.size()];
            names.answer(i, addressOf(names.requests[i].asked));
        } else {
            const size_t i = echoes[plan.next() % echoes.size()];
            pings.answer(i, pingOf(pings.requests[i].asked));
        }
        return true;
    }

    void answerAll()
    {
        while (answerOne())
            QCoreApplication::processEvents();
    }

    // Until every line that can be handed on has been.
    void settle()
    {
        for (int round = 0; round < 1'000'000; ++round) {
            answerAll();
            QCoreApplication::processEvents();
            if (!session.hasLinesToHandleNow() && open(names.requests).empty() && open(pings.requests).empty())
                return;
        }
        FUZZ_CHECK(false, describe("the session never settled"));
    }

    QString describe(const QString& what) const
    {
        QString out = what + QStringLiteral("; %1 events").arg(events.size());
        for (qsizetype i = qMax<qsizetype>(0, events.size() - 30); i < events.size(); ++i)
            out += QStringLiteral("\n  ") + fuzz::shown(events[i]);
        return out;
    }

    Plan plan;
    ScriptedNames names;
    ScriptedPings pings;
    LobbySession session{names, pings, Configuration::builtInDefaults()};
    UserListModel users;
    GameListModel games;
    GameListFeed feedOfGames{games, session};
    SignalNames signalNames;
    QStringList events;
    QByteArray fedThisConnection;
    bool connectionOpen = false;
    bool ended = false;
    bool linkUp = true;
    bool pingAsked = false;
    QByteArray ownToken;
    LobbyEnd lastEnd;
    LobbyStatus lastStatus = LobbyStatus::Disconnected;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QTemporaryDir home;
    qputenv("SKELMAR_HOME", home.path().toLocal8Bit());
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64 * 1024)
        return 0;
    {
        Run run(data[0]);
        run.play(fuzz::rawBytes(data + 1, size - 1));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

#include "lobby_reconnect.moc"
