#pragma once
#include "LobbyEnd.h"
#include "LobbySession.h"
#include "ReconnectBackoff.h"

#include "discovery/BootstrapTarget.h"

#include <QObject>
#include <functional>

class LobbyConnector;
class QTimer;

// What the keeper tells the user about trying again, as facts (LobbyTexts says them).
struct ReconnectEvent {
    enum class Kind {
        Stopped,       // the user's Disconnect during a wait: no more attempts
        LostForGood,   // reconnecting was turned off since the login: the loss, not tried again
        NameStillHeld, // the server still holds `nick` for the old connection; next try in `waitMs`
        Lost,          // a connection that had reached the lobby ended; next try in `waitMs`
        RetryFailed,   // an attempt after a loss failed; next try in `waitMs`
    };

    Kind kind = Kind::Stopped;
    LobbyEnd end;
    int waitMs = 0;
    QString nick;
};

// Keeps the user in the lobby: Connect and Disconnect go through it, and when a connection
// that had reached the lobby is lost without the user's Disconnect, it tries again by itself
// after a wait that grows from 2 s to 60 s, until a login completes, the user disconnects or
// the server refuses in earnest (a kick, a ban, a full or keyed channel, a nick it will not
// take, an obsolete release). Every attempt goes through the connector again (bootstrap,
// then the next of the lobby host's addresses).
//
// The status line reads "Reconnecting" from the loss until the next login completes; once per
// loss, reconnectEvent() says why it happened and when the next try comes.
class LobbyKeeper : public QObject {
    Q_OBJECT
public:
    // `allowed` says whether reconnecting is on (the setting and skelmar.ini); asked at every
    // loss, so a change counts at once. Session and connector are not owned.
    LobbyKeeper(LobbySession& session, LobbyConnector& connector, std::function<bool()> allowed,
                QObject* parent = nullptr);
    ~LobbyKeeper() override;

    // The user's Connect: a new run, or, while waiting for the next attempt, that attempt now.
    void connectToLobby(const ProxySettings& proxy, const LobbyLogin& login);
    // The user's Disconnect: ends the connection and stops trying.
    void disconnectFromLobby();
    // Waiting for the next attempt, or an attempt of a reconnect under way.
    bool isReconnecting() const { return phase_ == Phase::Waiting || phase_ == Phase::Retrying; }
    // The wait before the attempt now pending (0 when none is).
    int pendingWaitMs() const;

    // For tests: the waits, their random spread, and the login deadlines of the first attempt
    // of a run and of the attempts after a loss (60 s and 30 s).
    void setBackoffTimes(const ReconnectBackoff::Times& times) { backoff_.setTimes(times); }
    void setRandom(std::function<double()> unitRandom) { backoff_.setRandom(std::move(unitRandom)); }
    void setLoginDeadlinesMs(int firstMs, int reconnectMs);

    // Whether a connection that ended this way may be tried again by itself.
    static bool isWorthRetrying(LobbyEndKind kind);

signals:
    // Something the user is told about trying again (LobbyTexts::follow says it in the chat).
    void reconnectEvent(const ReconnectEvent& event);
    // What the status line shows.
    void statusText(const QString& text);
    // The connection ended, or an attempt came to nothing; `retrying`: another attempt follows
    // by itself (Disconnect stops it, Connect brings it forward).
    void connectionEnded(bool retrying);
    // The first attempt of a run did not connect in time (the user is told at once).
    void connectTimedOut();

private:
    enum class Phase {
        Idle,     // no run: the user has not connected, or it ended for good
        Live,     // the first attempt of a run, or a connection whose login completed
        Waiting,  // a loss: the next attempt waits for its time
        Retrying, // an attempt after a loss, until its login completes
    };

    void lost(const LobbyEnd& end);
    void giveUp(const LobbyEnd& end);
    void scheduleNext(const LobbyEnd& end);
    void attempt();
    void loginCompleted();
    void statusChanged(LobbyStatus status);
    void setPhase(Phase phase);

    LobbySession& session_;
    LobbyConnector& connector_;
    std::function<bool()> allowed_;
    ReconnectBackoff backoff_;
    QTimer* timerReconnect_;
    Phase phase_ = Phase::Idle;
    // A login of this run reached the lobby: losses from now on are tried again.
    bool reachedLobby_ = false;
    // The session was told to leave the loss messages to us.
    bool adviceSuppressed_ = false;
    int firstLoginDeadlineMs_ = 60000;
    int reconnectLoginDeadlineMs_ = 30000;
};
