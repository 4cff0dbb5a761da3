// One lobby connection: the socket, the login, the status tick, the connect time-out,
// Disconnect and the way out to the server.
#include "LobbySessionPrivate.h"

#include "common/AnsiCodePage.h"
#include "common/AppError.h"
#include "LobbyTlsTexts.h"
#include "LobbyTlsTrust.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {
constexpr int kStatusTickMs = 1000;
constexpr int kConnectTimeoutMs = 15000;
constexpr int kLoginDeadlineMs = 60000;
// What the socket itself buffers: beyond it the bytes wait in the system, and a server that
// sends faster than the lines are handled is held back by the connection itself.
constexpr qint64 kSocketBufferBytes = 64 * 1024;
} // namespace

LobbySession::Private::Private(LobbySession* session, NameLookup& lookup, PingService& ping, Configuration configuration)
    : q(session)
    , configuration(std::move(configuration))
    , socket(new QSslSocket(session))
    , timerStatus(new QTimer(session))
    , timTimeout(new QTimer(session))
    , timLogin(new QTimer(session))
    , sliceTimer(new QTimer(session))
    , nickMarks(kDefaultNickMarks.toString())
{
    fetcher = new HostFactsFetcher(
        lookup, ping, [this](HostFactsFetcher::Ticket ticket, const HostFacts& facts) { factsSettled(ticket, facts); },
        session);
}

LobbySession::LobbySession(NameLookup& lookup, PingService& ping, Configuration configuration, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, lookup, ping, std::move(configuration)))
{
    d->socket->setObjectName(QStringLiteral("sockIRC"));
    d->timerStatus->setObjectName(QStringLiteral("timerStatus"));
    d->timTimeout->setObjectName(QStringLiteral("timTimeout"));
    d->timerStatus->setInterval(kStatusTickMs);
    d->timTimeout->setInterval(kConnectTimeoutMs);
    d->timLogin->setObjectName(QStringLiteral("timLogin"));
    d->timLogin->setSingleShot(true);
    d->timLogin->setInterval(kLoginDeadlineMs);
    d->sliceTimer->setSingleShot(true);
    d->sliceTimer->setInterval(0);
    d->socket->setReadBufferSize(kSocketBufferBytes);

    // An encrypted connection logs in once the handshake has finished and the certificate
    // checked out, never at the bare connect.
    connect(d->socket, &QAbstractSocket::connected, this, [this] {
        if (!d->login.tls)
            d->socketConnected();
    });
    connect(d->socket, &QSslSocket::encrypted, this, [this] { d->socketConnected(); });
    connect(d->socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) { d->certificateErrors(errors); });
    connect(d->socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { d->socketFailed(e); });
    connect(d->socket, &QIODevice::readyRead, this, [this] {
        d->heardFromServer();
        d->scheduleSlice();
    });
    connect(d->sliceTimer, &QTimer::timeout, this, [this] { d->runSlice(); });
    connect(d->timLogin, &QTimer::timeout, this, [this] { d->loginDeadlinePassed(); });
    connect(d->timerStatus, &QTimer::timeout, this, [this] { d->statusTick(); });
    connect(d->timTimeout, &QTimer::timeout, this, [this] { d->timeoutTick(); });
    d->timerStatus->start();
    d->linkClock.start();
}

LobbySession::~LobbySession()
{
    // The socket and timers outlive the inside (they are children, deleted after it): nothing
    // they might still say may reach it.
    for (QObject* child : {static_cast<QObject*>(d->socket), static_cast<QObject*>(d->timerStatus),
                           static_cast<QObject*>(d->timTimeout), static_cast<QObject*>(d->timLogin),
                           static_cast<QObject*>(d->sliceTimer)})
        child->blockSignals(true);
    d->socket->abort();
}

void LobbySession::open(const LobbyLogin& login)
{
    d->timTimeout->start();
    d->beginAttempt(login);
    if (login.tls && !d->startTls())
        return;
    const QString target = login.address.isEmpty() ? login.host : login.address;
    // The login line names the local address in dotted form, and games run over IPv4.
    if (login.tls)
        d->socket->connectToHostEncrypted(target, login.port, login.host /* the name the certificate must carry */,
                                          QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    else
        d->socket->connectToHost(target, login.port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
}

void LobbySession::Private::beginAttempt(const LobbyLogin& newLogin)
{
    // A new attempt: whatever an earlier connection left behind must not count for this one.
    closeSocket();
    lobbyConnected = false;
    loginShown = false;
    serverReason.clear();
    failureText.clear();
    nickMarks = kDefaultNickMarks.toString();
    login = newLogin;
}

bool LobbySession::Private::linkUp() const
{
    return linkWithoutSocket || socket->state() == QAbstractSocket::ConnectedState;
}

bool LobbySession::Private::startTls()
{
    const LobbyTlsTrust trust = lobbyTlsTrust(login.tlsCaFile);
    if (!trust.problem.isEmpty()) {
        refuseTls(trust.problem);
        // No socket failure follows: the status tick ends the attempt as it would after one.
        trouble = LobbyStatus::Error;
        failureToShow = trust.problem;
        return false;
    }
    socket->setSslConfiguration(trust.configuration);
    return true;
}

void LobbySession::Private::refuseTls(const QString& why)
{
    tlsRefusal = why;
    emit q->certificateRefused(why);
}

void LobbySession::Private::certificateErrors(const QList<QSslError>& errors)
{
    // The errors are not ignored: the socket ends the handshake with a failure right after this,
    // and the failure is shown as this refusal.
    refuseTls(certificateRefusalText(errors, login.host));
}

bool LobbySession::Private::inHandshake() const
{
    return login.tls && socket->state() == QAbstractSocket::ConnectedState && !socket->isEncrypted();
}

void LobbySession::Private::socketConnected()
{
    lobbyConnected = true;
    heardFromServer();
    ownPingSentMs = -1;
    SessionEvent up(SessionEvent::Kind::Connected);
    if (login.tls)
        up.encryption = SessionEvent::Encryption{socket->sessionProtocol(), login.host};
    tell(up);
    tell({SessionEvent::Kind::LoggingIn});
    if (!login.password.isEmpty())
        q->send(QStringLiteral("PASS ") + login.password);
    q->send(QStringLiteral("NICK ") + login.nick);
    // The real name carries the router mark, the country and the release to every other copy.
    q->send(QStringLiteral("USER ") + login.nick + u' ' + socket->localAddress().toString() +
            (login.behindRouter ? QStringLiteral(" Skelmar :Skelmar R") : QStringLiteral(" Skelmar :Skelmar ")) +
            login.countryCode + u' ' + login.releaseCode);
    timLogin->start();
    emit q->connected();
}

void LobbySession::Private::socketFailed(QAbstractSocket::SocketError error)
{
    // By the time the status tick looks, the socket is unconnected again; remember what
    // happened so the next tick still ends the connection properly.
    trouble = error == QAbstractSocket::RemoteHostClosedError ? LobbyStatus::Closing : LobbyStatus::Error;
    handshakeFailed = login.tls && !lobbyConnected && error != QAbstractSocket::RemoteHostClosedError;
    failureToShow = socket->errorString();
    failureText = *failureToShow;
    // Lines received before the failure are shown before it (the server's ERROR among them).
    if (!hasWorkNow())
        showFailure();
}

void LobbySession::Private::showFailure()
{
    if (!failureToShow)
        return;
    const QString errorText = *std::exchange(failureToShow, std::nullopt);
    // What an encrypted attempt met is told whoever tries again: it names what to do about it.
    if (!tlsRefusal.isEmpty()) {
        tell({SessionEvent::Kind::CertificateRefused, std::exchange(tlsRefusal, QString())});
        return;
    }
    if (handshakeFailed) {
        tell({SessionEvent::Kind::HandshakeFailed, errorText, login.port});
        return;
    }
    if (!lossAdviceShown)
        return; // the loss is told by whoever tries again, with what disconnected() carries
    // When the server said why before it closed, that is what the user needs to hear.
    if (!serverReason.isEmpty() || trouble == LobbyStatus::Closing)
        tell({SessionEvent::Kind::ServerClosed, serverReason});
    else
        tell({SessionEvent::Kind::ConnectionFailed, errorText});
}

LobbyStatus LobbySession::Private::currentStatus() const
{
    if (trouble)
        return *trouble;
    if (linkWithoutSocket)
        return LobbyStatus::Connected;
    switch (socket->state()) {
    case QAbstractSocket::UnconnectedState: return LobbyStatus::Disconnected;
    case QAbstractSocket::BoundState: return LobbyStatus::Open;
    case QAbstractSocket::ListeningState: return LobbyStatus::Listening;
    case QAbstractSocket::HostLookupState: return LobbyStatus::ResolvingHost;
    case QAbstractSocket::ConnectingState: return LobbyStatus::Connecting;
    case QAbstractSocket::ConnectedState: return inHandshake() ? LobbyStatus::Connecting : LobbyStatus::Connected;
    case QAbstractSocket::ClosingState: return LobbyStatus::Closing;
    }
    return LobbyStatus::Disconnected;
}

void LobbySession::Private::statusTick()
{
    try {
        // Lines that arrived before a close are handed on before the close ends the connection.
        if (trouble && hasWorkNow())
            return;
        const LobbyStatus status = currentStatus();
        if (status != shown)
            emit q->statusChanged(status);
        // Disconnect runs before the shown status changes: it decides on QUIT by what was
        // shown until now.
        if (status == LobbyStatus::Closing)
            endConnection({LobbyEndKind::ServerClosed, serverReason});
        else if (status == LobbyStatus::Error)
            endConnection({tlsRefusal.isEmpty() ? LobbyEndKind::SocketError : LobbyEndKind::CertificateRefused,
                           tlsRefusal.isEmpty() ? failureText : tlsRefusal});
        shown = status;
        watchLink();
    } catch (const AppError& e) {
        q->reportError(QStringLiteral("Network status timer error: ") + e.description());
    }
}

// A server that answers nothing (frozen, or a link that lost its way without a close) would
// leave the user "connected" to nobody: after a quiet spell we ask with a PING of our own, and
// when not even that gets an answer the link is given up. Runs on the status tick, so an idle
// connection costs no extra timer.
void LobbySession::Private::watchLink()
{
    // Before the greeting ended, the login deadline watches the server.
    if (!lobbyConnected || timLogin->isActive() || !linkUp())
        return;
    const qint64 now = linkClock.elapsed();
    if (ownPingSentMs >= 0) {
        if (lastHeardMs > ownPingSentMs) {
            ownPingSentMs = -1; // the server is there; the quiet spell starts again from what it sent
        } else {
            if (now - ownPingSentMs < pingAnswerMs)
                return;
            if (lossAdviceShown)
                tell({SessionEvent::Kind::DeadLink});
            endConnection({LobbyEndKind::DeadLink, QString()});
            return;
        }
    }
    if (now - lastHeardMs < quietBeforePingMs)
        return;
    ownPingToken = QStringLiteral("skelmar-alive-%1").arg(++ownPings);
    ownPingSentMs = now;
    q->send(QStringLiteral("PING :") + ownPingToken);
}

void LobbySession::Private::timeoutTick()
{
    if (lobbyConnected)
        return;
    timTimeout->stop();
    if (inHandshake())
        tell({SessionEvent::Kind::HandshakeTimedOut, QString(), login.port});
    closeSocket();
    emit q->connectTimedOut();
}

void LobbySession::Private::loginDeadlinePassed()
{
    if (lossAdviceShown) {
        SessionEvent late(SessionEvent::Kind::LoginDeadline);
        late.deadlineMs = timLogin->interval();
        tell(late);
    }
    endConnection({LobbyEndKind::LoginDeadline, QString()});
}

void LobbySession::disconnectFromLobby() { d->endConnection({LobbyEndKind::UserDisconnect, QString()}); }

void LobbySession::Private::endConnection(const LobbyEnd& end)
{
    // A failure not yet shown (lines before it were still being handed on) is said first.
    showFailure();
    loginShown = false;
    // An encrypted connection that never finished its handshake has nobody to say goodbye to.
    const bool encryptionPending = login.tls && !lobbyConnected;
    if (shown != LobbyStatus::Closing && shown != LobbyStatus::Disconnected && shown != LobbyStatus::Error &&
        !encryptionPending)
        q->send(QStringLiteral("QUIT :Skelmar"));
    tell({SessionEvent::Kind::Disconnected});
    closeSocket();
    lobbyConnected = false;
    ownPingSentMs = -1;
    timTimeout->stop();
    emit q->disconnected(end);
}

void LobbySession::Private::closeSocket()
{
    // Hand what was sent (QUIT) to the system before the socket goes; abort() would drop it
    // and disconnectFromHost() could linger in "Closing" with a peer that stopped reading.
    socket->flush();
    socket->abort();
    // After a close by the server the device is still open for its last bytes: close it, so
    // nothing of the old connection is read as part of the next.
    socket->close();
    linkWithoutSocket.reset();
    trouble.reset();
    failureToShow.reset();
    tlsRefusal.clear();
    handshakeFailed = false;
    timLogin->stop();
    // What was received on the old connection and not yet handled belongs to nobody: it must
    // neither be dispatched nor be joined to the first line of the next connection.
    ++closes;
    reader.clear();
    lines.clear();
    fetcher->forgetAll();
}

void LobbySession::send(const QString& line)
{
    const QByteArray bytes = toAnsi(line + QStringLiteral("\r\n"));
    if (d->linkWithoutSocket) {
        d->linkWithoutSocket->append(bytes);
        return;
    }
    // During a handshake the socket would hold the line back until encrypted; it is refused
    // instead, like any line before the connection is up.
    if (d->socket->state() != QAbstractSocket::ConnectedState || d->inHandshake() ||
        d->socket->write(bytes) != bytes.size())
        d->tell({SessionEvent::Kind::SendFailed});
}

void LobbySession::reportError(const QString& text)
{
    d->tell({SessionEvent::Kind::ErrorReported, text});
    sendReport(text);
}

void LobbySession::sendReport(const QString& text)
{
    // Reports go to the developers' nick on the lobby; an empty setting turns them off.
    const QString nick = d->configuration.reportNick();
    if (!nick.isEmpty())
        send(QStringLiteral("PRIVMSG ") + nick + QStringLiteral(" : ") + text);
}

LobbyStatus LobbySession::status() const { return d->currentStatus(); }
LobbyStatus LobbySession::shownStatus() const { return d->shown; }
bool LobbySession::isConnected() const { return d->lobbyConnected; }
bool LobbySession::isLoggedIn() const { return d->loginShown; }
const QString& LobbySession::ownNick() const { return d->login.nick; }
const QString& LobbySession::channel() const { return d->login.channel; }
const QString& LobbySession::channelKey() const { return d->login.channelKey; }

QString LobbySession::localAddress() const
{
    if (d->socket->state() != QAbstractSocket::ConnectedState)
        return QString();
    return d->socket->localAddress().toString();
}

void LobbySession::setConnectTimeoutMs(int ms) { d->timTimeout->setInterval(ms); }
void LobbySession::setLoginDeadlineMs(int ms) { d->timLogin->setInterval(ms); }
qsizetype LobbySession::heldLineCount() const { return d->lines.size() + d->reader.lineCount(); }
qsizetype LobbySession::heldByteCount() const { return d->socket->bytesAvailable() + d->reader.pendingBytes(); }
bool LobbySession::hasLinesToHandleNow() const { return d->hasWorkNow(); }
void LobbySession::setLookupDeadlineMs(int ms) { d->fetcher->setDeadlineMs(ms); }
void LobbySession::setDeadLinkTimesMs(int quietMs, int answerMs)
{
    d->quietBeforePingMs = quietMs;
    d->pingAnswerMs = answerMs;
}
void LobbySession::setLossAdviceShown(bool shown) { d->lossAdviceShown = shown; }
void LobbySession::assumeLoginForTesting(const LobbyLogin& login) { d->login = login; }

void LobbySession::beginLoginForTesting(const LobbyLogin& login)
{
    d->beginAttempt(login);
    d->linkWithoutSocket = QByteArray();
    d->socketConnected();
}

void LobbySession::loseLinkForTesting(bool serverClosed)
{
    if (!d->linkWithoutSocket)
        return;
    d->linkWithoutSocket.reset();
    d->socketFailed(serverClosed ? QAbstractSocket::RemoteHostClosedError : QAbstractSocket::NetworkError);
}

QByteArray LobbySession::takeSentForTesting()
{
    return d->linkWithoutSocket ? std::exchange(*d->linkWithoutSocket, QByteArray()) : QByteArray();
}
