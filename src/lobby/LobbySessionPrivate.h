#pragma once
// The inside of LobbySession, shared by its three source files: the connection
// (LobbySession.cpp), the intake of received lines (LobbySessionIntake.cpp) and the dispatch
// of each line to the session's signals (LobbySessionDispatch.cpp).
#include "LobbySession.h"

#include "HostFactsFetcher.h"
#include "LobbyReplies.h"
#include "LineReader.h"
#include "OrderedLineQueue.h"
#include "ReceivedLine.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <optional>

class AppError;
class QSslError;
class QSslSocket;
class QTimer;

struct LobbySession::Private {
    using LineQueue = BasicOrderedLineQueue<ReceivedLine>;

    Private(LobbySession* session, NameLookup& lookup, PingService& ping, Configuration configuration);

    LobbySession* const q;
    const Configuration configuration;
    QSslSocket* socket = nullptr;
    QTimer* timerStatus = nullptr;
    QTimer* timTimeout = nullptr;
    // Ends a login the server started and never finished (no end of its greeting).
    QTimer* timLogin = nullptr;
    // Fires the next slice of received lines as soon as the event loop has had its turn.
    QTimer* sliceTimer = nullptr;
    HostFactsFetcher* fetcher = nullptr;

    LobbyLogin login;
    bool lobbyConnected = false;
    bool loginShown = false;
    LobbyStatus shown = LobbyStatus::Disconnected;
    // Closing or Error once the socket reported a close by the server or a failure: the socket
    // itself is back to unconnected by then, and the status tick must still see it.
    std::optional<LobbyStatus> trouble;
    // What the server's ERROR line said before it closed the connection.
    QString serverReason;
    // The socket's words for the failure that ended the connection (kept after it was shown).
    QString failureText;
    bool lossAdviceShown = true;

    // The dead-link watch: when something last arrived, and when our own PING went out
    // (-1: none outstanding), both on `linkClock`.
    QElapsedTimer linkClock;
    qint64 lastHeardMs = 0;
    qint64 ownPingSentMs = -1;
    QString ownPingToken;
    quint32 ownPings = 0;
    int quietBeforePingMs = 60000;
    int pingAnswerMs = 30000;
    // The socket's own words for a failure, kept until the lines received before it are handed
    // on: the user reads what happened in the order it happened.
    std::optional<QString> failureToShow;
    // Why an encrypted attempt was refused (certificate, authority file), shown instead of the
    // socket's own words.
    QString tlsRefusal;
    // The socket failed during an encrypted connection's handshake.
    bool handshakeFailed = false;
    // The link of beginLoginForTesting, with what was sent over it; none once it ends.
    std::optional<QByteArray> linkWithoutSocket;

    LineReader reader;
    LineQueue lines;
    // The marks the server puts before nicks in its names replies (its 005 PREFIX).
    QString nickMarks;
    quint64 closes = 0; // counts closes of the socket, so a loop can see one happen under it
    bool handling = false;

    void tell(const SessionEvent& event) { emit q->sessionEvent(event); }

    // The connection (LobbySession.cpp).
    void beginAttempt(const LobbyLogin& newLogin);
    bool linkUp() const;
    void socketConnected();
    bool startTls();
    void refuseTls(const QString& why);
    void certificateErrors(const QList<QSslError>& errors);
    bool inHandshake() const;
    void socketFailed(QAbstractSocket::SocketError error);
    LobbyStatus currentStatus() const;
    void statusTick();
    void timeoutTick();
    void closeSocket();

    void loginDeadlinePassed();
    void showFailure();
    void endConnection(const LobbyEnd& end);
    void heardFromServer() { lastHeardMs = linkClock.elapsed(); }
    void watchLink();
    bool isOwnPingAnswer(const ReceivedLine& line) const;

    // Received lines (LobbySessionIntake.cpp).
    void scheduleSlice();
    void runSlice();
    void drain(const QElapsedTimer* budget);
    bool takeInOne();
    bool canTakeIn() const;
    bool hasWorkNow() const;
    void admit(ReceivedLine line);
    std::optional<HostQuestion> hostQuestionFor(const ReceivedLine& line) const;
    void factsSettled(HostFactsFetcher::Ticket ticket, const HostFacts& facts);
    void handle(const ReceivedLine& line, const HostFacts& facts);

    // Dispatch (LobbySessionDispatch.cpp).
    void act(const ReceivedLine& line, const HostFacts& facts);
    void kickReceived(const LobbyLine& line);
    void noticeReceived(const LobbyLine& line, const GameNoticeReading& notice, const HostFacts& facts);
    void privmsgReceived(const LobbyLine& line);
    void joinReceived(const LobbyLine& line, const HostFacts& facts);
    void namesReceived(const LobbyLine& line);
    void greetingEnded();
    void featuresReceived(const LobbyLine& line);
    void loginRefused(LoginRefusal why, LobbyEndKind kind);
};
