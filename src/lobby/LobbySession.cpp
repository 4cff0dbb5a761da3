// One lobby connection: the socket, the login, the status tick, the connect time-out,
// Disconnect and the way out to the server.
#include "LobbySessionPrivate.h"

#include "common/AnsiCodePage.h"
#include "common/AppError.h"
#include "common/Config.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int kStatusTickMs = 1000;
constexpr int kConnectTimeoutMs = 15000;
} // namespace

LobbySession::Private::Private(LobbySession* session, NameLookup& lookup, PingService& ping)
    : q(session)
    , socket(new QTcpSocket(session))
    , timerStatus(new QTimer(session))
    , timTimeout(new QTimer(session))
    , nickMarks(kDefaultNickMarks.toString())
{
    fetcher = new HostFactsFetcher(
        lookup, ping, [this](HostFactsFetcher::Ticket ticket, const HostFacts& facts) { factsSettled(ticket, facts); },
        session);
}

LobbySession::LobbySession(NameLookup& lookup, PingService& ping, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, lookup, ping))
{
    d->socket->setObjectName(QStringLiteral("sockIRC"));
    d->timerStatus->setObjectName(QStringLiteral("timerStatus"));
    d->timTimeout->setObjectName(QStringLiteral("timTimeout"));
    d->timerStatus->setInterval(kStatusTickMs);
    d->timTimeout->setInterval(kConnectTimeoutMs);

    connect(d->socket, &QAbstractSocket::connected, this, [this] { d->socketConnected(); });
    connect(d->socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { d->socketFailed(e); });
    connect(d->socket, &QIODevice::readyRead, this, [this] { d->readSocket(); });
    connect(d->timerStatus, &QTimer::timeout, this, [this] { d->statusTick(); });
    connect(d->timTimeout, &QTimer::timeout, this, [this] { d->timeoutTick(); });
    d->timerStatus->start();
}

LobbySession::~LobbySession()
{
    // The socket and timers outlive the inside (they are children, deleted after it): nothing
    // they might still say may reach it.
    for (QObject* child : {static_cast<QObject*>(d->socket), static_cast<QObject*>(d->timerStatus),
                           static_cast<QObject*>(d->timTimeout)})
        child->blockSignals(true);
    d->socket->abort();
}

void LobbySession::open(const LobbyLogin& login)
{
    d->timTimeout->start();
    // A new attempt: whatever an earlier connection left behind must not count for this one.
    d->closeSocket();
    d->lobbyConnected = false;
    d->loginShown = false;
    d->serverReason.clear();
    d->nickMarks = kDefaultNickMarks.toString();
    d->login = login;
    // The login line names the local address in dotted form, and games run over IPv4.
    d->socket->connectToHost(login.host, login.port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
}

void LobbySession::Private::socketConnected()
{
    lobbyConnected = true;
    show(QStringLiteral("> Connected to Skelmar server."), ChatLineKind::Info);
    show(QStringLiteral("Logging in..."), ChatLineKind::Info);
    if (!login.password.isEmpty())
        q->send(QStringLiteral("PASS ") + login.password);
    q->send(QStringLiteral("NICK ") + login.nick);
    // The real name carries the router mark, the country and the release to every other copy.
    q->send(QStringLiteral("USER ") + login.nick + u' ' + socket->localAddress().toString() +
            (login.behindRouter ? QStringLiteral(" Skelmar :Skelmar R") : QStringLiteral(" Skelmar :Skelmar ")) +
            login.countryCode + u' ' + login.releaseCode);
    emit q->connected();
}

void LobbySession::Private::socketFailed(QAbstractSocket::SocketError error)
{
    // By the time the status tick looks, the socket is unconnected again; remember what
    // happened so the next tick still ends the connection properly.
    trouble = error == QAbstractSocket::RemoteHostClosedError ? LobbyStatus::Closing : LobbyStatus::Error;
    if (!serverReason.isEmpty()) {
        // The server said why before it closed: that is what the user needs to hear.
        show(QStringLiteral("The Skelmar server closed the connection (\"%1\"). Press Connect to log in again.")
                 .arg(serverReason),
             ChatLineKind::Error);
        serverReason.clear();
    } else if (error == QAbstractSocket::RemoteHostClosedError) {
        show(QStringLiteral("The Skelmar server closed the connection. Press Connect to log in again."), ChatLineKind::Error);
    } else {
        show(QStringLiteral("Connection to the Skelmar server failed: ") + socket->errorString() +
                 QStringLiteral(". Check your net connection and press Connect to try again."),
             ChatLineKind::Error);
    }
}

LobbyStatus LobbySession::Private::currentStatus() const
{
    if (trouble)
        return *trouble;
    switch (socket->state()) {
    case QAbstractSocket::UnconnectedState: return LobbyStatus::Disconnected;
    case QAbstractSocket::BoundState: return LobbyStatus::Open;
    case QAbstractSocket::ListeningState: return LobbyStatus::Listening;
    case QAbstractSocket::HostLookupState: return LobbyStatus::ResolvingHost;
    case QAbstractSocket::ConnectingState: return LobbyStatus::Connecting;
    case QAbstractSocket::ConnectedState: return LobbyStatus::Connected;
    case QAbstractSocket::ClosingState: return LobbyStatus::Closing;
    }
    return LobbyStatus::Disconnected;
}

void LobbySession::Private::statusTick()
{
    try {
        const LobbyStatus status = currentStatus();
        if (status != shown)
            emit q->statusChanged(status);
        // Disconnect runs before the shown status changes: it decides on QUIT by what was
        // shown until now.
        if (status == LobbyStatus::Closing || status == LobbyStatus::Error)
            q->disconnectFromLobby();
        shown = status;
    } catch (const AppError& e) {
        q->reportError(QStringLiteral("Network status timer error: ") + e.description());
    }
}

void LobbySession::Private::timeoutTick()
{
    if (lobbyConnected)
        return;
    timTimeout->stop();
    closeSocket();
    emit q->connectTimedOut();
}

void LobbySession::disconnectFromLobby()
{
    d->loginShown = false;
    if (d->shown != LobbyStatus::Closing && d->shown != LobbyStatus::Disconnected && d->shown != LobbyStatus::Error)
        send(QStringLiteral("QUIT :Skelmar"));
    d->show(QStringLiteral("* Disconnected *"), ChatLineKind::Info);
    d->closeSocket();
    d->lobbyConnected = false;
    d->timTimeout->stop();
    emit disconnected();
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
    trouble.reset();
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
    if (d->socket->state() != QAbstractSocket::ConnectedState || d->socket->write(bytes) != bytes.size())
        d->show(QStringLiteral("Unable to send data."), ChatLineKind::Error);
}

void LobbySession::reportError(const QString& text)
{
    d->show(text, ChatLineKind::Error);
    sendReport(text);
}

void LobbySession::sendReport(const QString& text)
{
    // Reports go to the developers' nick on the lobby; an empty setting turns them off.
    const QString nick = config::reportNick();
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
void LobbySession::setLookupDeadlineMs(int ms) { d->fetcher->setDeadlineMs(ms); }
