#include "LobbyConnector.h"

#include "common/AnsiCodePage.h"
#include "common/AppError.h"
#include "common/Config.h"
#include "discovery/BootstrapBody.h"
#include "discovery/BootstrapRequest.h"

LobbyConnector::LobbyConnector(LobbySession& session, QObject* parent)
    : QObject(parent)
    , session_(session)
    , request_(new BootstrapRequest(this))
{
    request_->setObjectName(QStringLiteral("bootstrapRequest"));
    connect(request_, &BootstrapRequest::replied, this, &LobbyConnector::replied);
    connect(request_, &BootstrapRequest::failed, this, &LobbyConnector::requestFailed);
}

LobbyConnector::~LobbyConnector() = default;

void LobbyConnector::connectToLobby(const ProxySettings& proxy, const LobbyLogin& login)
{
    try {
        target_ = bootstrapTarget(config::bootstrapDirect(), config::bootstrapProxy(), proxy);
    } catch (const AppError& e) {
        emit chatLine(QStringLiteral("Error connecting: ") + e.description(), ChatLineKind::Error);
        emit failed();
        return;
    }
    const std::optional<bool> tls = config::lobbyTls();
    if (!tls) {
        emit chatLine(QStringLiteral("Error connecting: [lobby] tls = %1 in skelmar.ini is neither yes nor no. Set it to "
                                     "yes for an encrypted lobby connection or to no for a plain one.")
                          .arg(config::lobbyTlsText()),
                      ChatLineKind::Error);
        emit failed();
        return;
    }
    login_ = login;
    login_.tls = *tls;
    login_.tlsCaFile = login_.tls ? config::lobbyTlsCa() : QString();
    body_.clear();
    done_ = false;
    request_->start(target_);
}

void LobbyConnector::cancel() { request_->cancel(); }
bool LobbyConnector::isAsking() const { return request_->running(); }
void LobbyConnector::setRequestDeadlineMs(int ms) { request_->setDeadlineMs(ms); }

void LobbyConnector::replied(const QByteArray& reply)
{
    if (done_)
        return;
    body_ = fromAnsi(reply);
    const BootstrapFields fields = parseBootstrapBody(body_);
    if (!fields.current) {
        emit updateRequired();
        return;
    }

    const LobbyValues defaults{config::lobbyChannel(), config::lobbyKey(), config::lobbyHost(), config::lobbyPort()};
    lobby_ = applyBootstrapFields(fields, defaults, [this](const AppError& e) {
        session_.reportError(QStringLiteral("Uh, we have a problem: ") + e.description());
    });
    done_ = true;

    const QString problem = lobbyValuesProblem(lobby_);
    if (!problem.isEmpty()) {
        emit chatLine(QStringLiteral("Error connecting: ") + problem, ChatLineKind::Error);
        emit failed();
        return;
    }
    LobbyLogin login = login_;
    login.host = lobby_.host;
    login.port = *lobbyPortNumber(lobby_.port);
    login.channel = QStringLiteral("#") + lobby_.channel;
    login.channelKey = lobby_.channelKey;
    login.password = config::lobbyPassword();
    login.nick = login.nick.trimmed();
    session_.open(login);
    emit lobbyOpened();
}

void LobbyConnector::requestFailed(const BootstrapFailure& failure)
{
    emit chatLine(QStringLiteral("Connection error!"), ChatLineKind::Error);
    if (failure.refused)
        emit chatLine(QStringLiteral("Unable to connect to server.  Either your net connection is broken or the server is "
                                     "down.  Check %1 or %2 for server status.")
                          .arg(config::communityDomain(), config::statusDomain()),
                      ChatLineKind::Error);
    else
        emit chatLine(failure.description, ChatLineKind::Error);
    emit failed();
}
