#include "LobbyKeeper.h"

#include "LobbyConnector.h"

#include <QRandomGenerator>
#include <QTimer>

namespace {
const QString kReconnecting = QStringLiteral("Reconnecting");
} // namespace

LobbyKeeper::LobbyKeeper(LobbySession& session, LobbyConnector& connector, std::function<bool()> allowed,
                         QObject* parent)
    : QObject(parent)
    , session_(session)
    , connector_(connector)
    , allowed_(std::move(allowed))
    , backoff_([] { return QRandomGenerator::global()->generateDouble(); })
    , timerReconnect_(new QTimer(this))
{
    timerReconnect_->setObjectName(QStringLiteral("timerReconnect"));
    timerReconnect_->setSingleShot(true);
    connect(timerReconnect_, &QTimer::timeout, this, &LobbyKeeper::attempt);
    connect(&session_, &LobbySession::disconnected, this, &LobbyKeeper::lost);
    connect(&session_, &LobbySession::loginComplete, this, &LobbyKeeper::loginCompleted);
    connect(&session_, &LobbySession::statusChanged, this, &LobbyKeeper::statusChanged);
    connect(&session_, &LobbySession::connectTimedOut, this, [this] {
        if (phase_ == Phase::Retrying) {
            lost({LobbyEndKind::ConnectTimeout, QString()});
            return;
        }
        setPhase(Phase::Idle);
        emit connectTimedOut();
        emit connectionEnded(false);
    });
    // The bootstrap said no (this release is obsolete) or the lobby it names cannot be used:
    // trying again would only hear the same.
    connect(&connector_, &LobbyConnector::failed, this, [this] { giveUp({LobbyEndKind::Refused, QString()}); });
    connect(&connector_, &LobbyConnector::updateRequired, this, [this] { giveUp({LobbyEndKind::Refused, QString()}); });
}

LobbyKeeper::~LobbyKeeper() = default;

void LobbyKeeper::setLoginDeadlinesMs(int firstMs, int reconnectMs)
{
    firstLoginDeadlineMs_ = firstMs;
    reconnectLoginDeadlineMs_ = reconnectMs;
}

int LobbyKeeper::pendingWaitMs() const { return timerReconnect_->isActive() ? timerReconnect_->interval() : 0; }

bool LobbyKeeper::isWorthRetrying(LobbyEndKind kind)
{
    switch (kind) {
    case LobbyEndKind::ServerClosed:
    case LobbyEndKind::SocketError:
    case LobbyEndKind::DeadLink:
    case LobbyEndKind::LoginDeadline:
    case LobbyEndKind::ConnectTimeout:
    // After a loss the old connection may still hold the nick on the server until the server
    // notices it is gone: that is no refusal.
    case LobbyEndKind::NickInUse: return true;
    // What the server or the user means: trying again would only be refused again (or go
    // against the user). A server whose certificate does not check out stays refused.
    case LobbyEndKind::UserDisconnect:
    case LobbyEndKind::Kicked:
    case LobbyEndKind::Refused:
    case LobbyEndKind::NickInvalid:
    case LobbyEndKind::CertificateRefused: return false;
    }
    return false;
}

void LobbyKeeper::connectToLobby(const ProxySettings& proxy, const LobbyLogin& login)
{
    if (isReconnecting()) {
        timerReconnect_->stop();
        attempt();
        return;
    }
    setPhase(Phase::Live);
    reachedLobby_ = false;
    backoff_.reset();
    adviceSuppressed_ = false;
    session_.setLossAdviceShown(true);
    session_.setLoginDeadlineMs(firstLoginDeadlineMs_);
    connector_.connectToLobby(proxy, login);
}

void LobbyKeeper::disconnectFromLobby()
{
    const bool wasReconnecting = isReconnecting();
    timerReconnect_->stop();
    connector_.cancel();
    setPhase(Phase::Idle);
    if (!wasReconnecting || session_.status() != LobbyStatus::Disconnected) {
        session_.disconnectFromLobby(); // its disconnected() ends the run
        return;
    }
    reachedLobby_ = false;
    adviceSuppressed_ = false;
    session_.setLossAdviceShown(true);
    emit reconnectEvent({ReconnectEvent::Kind::Stopped, {}, 0, QString()});
    emit statusText(lobbyStatusText(LobbyStatus::Disconnected));
    emit connectionEnded(false);
}

void LobbyKeeper::lost(const LobbyEnd& end)
{
    timerReconnect_->stop();
    if (phase_ == Phase::Idle || !reachedLobby_ || !isWorthRetrying(end.kind)) {
        giveUp(end);
        return;
    }
    if (!allowed_()) {
        // Turned off since the login: when the session left the telling to us, we tell.
        if (adviceSuppressed_)
            emit reconnectEvent({ReconnectEvent::Kind::LostForGood, end, 0, QString()});
        giveUp(end);
        return;
    }
    scheduleNext(end);
}

void LobbyKeeper::giveUp(const LobbyEnd&)
{
    const bool wasReconnecting = isReconnecting();
    timerReconnect_->stop();
    setPhase(Phase::Idle);
    reachedLobby_ = false;
    adviceSuppressed_ = false;
    session_.setLossAdviceShown(true);
    // The status line showed "Reconnecting" over the session's own status: it is due again.
    if (wasReconnecting)
        emit statusText(lobbyStatusText(LobbyStatus::Disconnected));
    emit connectionEnded(false);
}

void LobbyKeeper::scheduleNext(const LobbyEnd& end)
{
    const bool firstLoss = phase_ == Phase::Live;
    const int waitMs = backoff_.nextWaitMs();
    const ReconnectEvent::Kind kind = end.kind == LobbyEndKind::NickInUse ? ReconnectEvent::Kind::NameStillHeld
                                      : firstLoss                         ? ReconnectEvent::Kind::Lost
                                                                          : ReconnectEvent::Kind::RetryFailed;
    emit reconnectEvent({kind, end, waitMs, session_.ownNick()});
    setPhase(Phase::Waiting);
    timerReconnect_->start(waitMs);
    emit connectionEnded(true);
    emit statusText(kReconnecting);
}

void LobbyKeeper::attempt()
{
    setPhase(Phase::Retrying);
    emit statusText(kReconnecting);
    // A server that accepts and never greets is traded for the next one sooner than at the
    // first login, where the user is watching.
    session_.setLoginDeadlineMs(reconnectLoginDeadlineMs_);
    connector_.reconnectToLobby();
}

void LobbyKeeper::loginCompleted()
{
    if (phase_ == Phase::Idle)
        return;
    const bool wasReconnecting = isReconnecting();
    setPhase(Phase::Live);
    reachedLobby_ = true;
    backoff_.reset();
    // From now on a loss is told by this object when it will try again.
    adviceSuppressed_ = allowed_();
    session_.setLossAdviceShown(!adviceSuppressed_);
    if (wasReconnecting)
        emit statusText(lobbyStatusText(session_.status()));
}

void LobbyKeeper::statusChanged(LobbyStatus status)
{
    emit statusText(isReconnecting() ? kReconnecting : lobbyStatusText(status));
}

void LobbyKeeper::setPhase(Phase phase) { phase_ = phase; }
