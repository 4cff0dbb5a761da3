/*
 * Runs a lobby connection attempt. ask() checks the bootstrap target and the TLS setting and
 * starts the bootstrap request; replied() parses the reply, merges it with configured defaults and
 * checks it; openLobby() builds the login and either connects to a literal address at once or
 * looks the host name up, after which addressesFound() opens the session at the next address in
 * turn. A failed request falls back on the run's last good reply, else reports and emits failed().
 * Every attempt begins with cancel().
 */
#include "LobbyConnector.h"

#include "common/AnsiCodePage.h"
#include "common/AppError.h"
#include "discovery/BootstrapBody.h"
#include "discovery/BootstrapRequest.h"

#include <QHostAddress>
#include <QHostInfo>
#include <utility>

LobbyConnector::LobbyConnector(LobbySession& session, Configuration configuration, QObject* parent)
    : QObject(parent)
    , session_(session)
    , configuration_(std::move(configuration))
    , request_(new BootstrapRequest(this))
{
    request_->setObjectName(QStringLiteral("bootstrapRequest"));
    connect(request_, &BootstrapRequest::replied, this, &LobbyConnector::replied);
    connect(request_, &BootstrapRequest::failed, this, &LobbyConnector::requestFailed);
}

// Cancels so neither the request nor a host lookup of an attempt stays under way past the
// connector.
LobbyConnector::~LobbyConnector() { cancel(); }

void LobbyConnector::connectToLobby(const ProxySettings& proxy, const LobbyLogin& login)
{
    cancel();
    proxy_ = proxy;
    login_ = login;
    // A new run neither falls back on an earlier run's reply nor continues its address rotation.
    haveGoodReply_ = false;
    addressTurn_.forget();
    ask();
}

void LobbyConnector::reconnectToLobby()
{
    // Keeps proxy, login, the good-reply flag and the address turn, so the rotation moves on to
    // the next address.
    cancel();
    ask();
}

void LobbyConnector::ask()
{
    try {
        // bootstrapTarget throws AppError for an unusable proxy or location; the attempt then ends
        // before any request is sent.
        target_ = bootstrapTarget(configuration_.bootstrapDirect(), configuration_.bootstrapProxy(), proxy_);
    } catch (const AppError& e) {
        emit chatLine(QStringLiteral("Error connecting: ") + e.description(), ChatLineKind::Error);
        emit failed();
        return;
    }
    const std::optional<bool> tls = configuration_.lobbyTls();
    // No value means the tls text is neither yes nor no.
    if (!tls) {
        emit chatLine(QStringLiteral("Error connecting: [lobby] tls = %1 in skelmar.ini is neither yes nor no. Set it to "
                                     "yes for an encrypted lobby connection or to no for a plain one.")
                          .arg(configuration_.lobbyTlsText()),
                      ChatLineKind::Error);
        emit failed();
        return;
    }
    login_.tls = *tls;
    login_.tlsCaFile = login_.tls ? configuration_.lobbyTlsCa() : QString();
    body_.clear();
    // Cleared so the reply to this new request is accepted; replied() sets it again once a reply
    // is handled.
    done_ = false;
    request_->start(target_);
}

void LobbyConnector::cancel()
{
    request_->cancel();
    // std::exchange marks the lookup as gone before aborting it, so isAsking() is false
    // afterwards.
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(std::exchange(lookupId_, -1));
}

bool LobbyConnector::isAsking() const { return request_->running() || lookupId_ >= 0; }
void LobbyConnector::setRequestDeadlineMs(int ms) { request_->setDeadlineMs(ms); }

void LobbyConnector::replied(const QByteArray& reply)
{
    if (done_)
        return;
    body_ = fromAnsi(reply);
    const BootstrapFields fields = parseBootstrapBody(body_);
    // An obsolete release ends the attempt with updateRequired() alone: neither failed() nor a
    // session open follows.
    if (!fields.current) {
        emit updateRequired();
        return;
    }

    const LobbyValues defaults{configuration_.lobbyChannel(), configuration_.lobbyKey(), configuration_.lobbyHost(), configuration_.lobbyPort()};
    // Each field error met while applying is reported through the session with the "Uh, we have a
    // problem: " prefix.
    lobby_ = applyBootstrapFields(fields, defaults, [this](const AppError& e) {
        session_.reportError(QStringLiteral("Uh, we have a problem: ") + e.description());
    });
    done_ = true;

    const QString problem = lobbyValuesProblem(lobby_);
    if (!problem.isEmpty()) {
        // Cleared so a later failed request does not fall back on values that failed this check.
        haveGoodReply_ = false;
        emit chatLine(QStringLiteral("Error connecting: ") + problem, ChatLineKind::Error);
        emit failed();
        return;
    }
    haveGoodReply_ = true;
    openLobby();
}

void LobbyConnector::openLobby()
{
    opening_ = login_;
    opening_.host = lobby_.host;
    opening_.address.clear();
    // lobby_ has passed lobbyValuesProblem on every path that reaches here: from replied()
    // directly, and from requestFailed() only while haveGoodReply_ holds.
    opening_.port = *lobbyPortNumber(lobby_.port);
    // A channel "games" becomes "#games".
    opening_.channel = QStringLiteral("#") + lobby_.channel;
    opening_.channelKey = lobby_.channelKey;
    opening_.password = configuration_.lobbyPassword();
    opening_.nick = opening_.nick.trimmed();
    // A literal address needs no lookup: an empty list yields an empty address, so the session
    // connects to the host text itself.
    if (!QHostAddress(opening_.host).isNull()) {
        addressesFound({});
        return;
    }
    // Looked up for every attempt: the servers behind a lobby name may change between two.
    lookupId_ = QHostInfo::lookupHost(opening_.host, this, SLOT(lobbyHostLookedUp(QHostInfo)));
}

void LobbyConnector::lobbyHostLookedUp(const QHostInfo& info)
{
    // The lookup has finished, so cancel() has nothing left to abort.
    lookupId_ = -1;
    QStringList addresses;
    // Only IPv4 addresses, each textual form once, in the resolver's order.
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !addresses.contains(a.toString()))
            addresses << a.toString();
    addressesFound(addresses);
}

void LobbyConnector::addressesFound(const QStringList& addresses)
{
    // Nothing found: the session connects to the name and reports what the system says.
    opening_.address = addressTurn_.next(addresses);
    // The session is opened before lobbyOpened() is emitted.
    session_.open(opening_);
    emit lobbyOpened();
}

void LobbyConnector::requestFailed(const BootstrapFailure& failure)
{
    if (haveGoodReply_) {
        // A lobby that was reached in this run is still where the last reply said.
        emit chatLine(QStringLiteral("The Skelmar bootstrap server could not be reached (%1); trying the lobby it named "
                                     "before.")
                          .arg(failure.description),
                      ChatLineKind::Info);
        // Marked done as after a reply, then opened with the earlier lobby_ values.
        done_ = true;
        openLobby();
        return;
    }
    emit chatLine(QStringLiteral("Connection error!"), ChatLineKind::Error);
    // A refused connection gets the status-page hint; any other failure shows its own description.
    if (failure.refused)
        emit chatLine(QStringLiteral("Unable to connect to server.  Either your net connection is broken or the server is "
                                     "down.  Check %1 or %2 for server status.")
                          .arg(configuration_.communityDomain(), configuration_.statusDomain()),
                      ChatLineKind::Error);
    else
        emit chatLine(failure.description, ChatLineKind::Error);
    emit failed();
}
