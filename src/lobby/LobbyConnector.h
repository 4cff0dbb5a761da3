#pragma once
#include "LobbyAddressTurn.h"
#include "LobbySession.h"

#include "common/Configuration.h"
#include "discovery/BootstrapLobbyValues.h"
#include "discovery/BootstrapTarget.h"

#include <QHostInfo>
#include <QObject>

class BootstrapRequest;
struct BootstrapFailure;

// The way into the lobby, without a window: before every connection it asks the bootstrap
// location (directly, or through the user's proxy) whether this release is still current and
// where the lobby is, looks up the lobby host's addresses and opens the session at the next of
// them in turn. Its texts for the chat view come through chatLine(); the failures of the
// session it opens are the session's.
class LobbyConnector : public QObject {
    Q_OBJECT
public:
    // The lobby's side of the login and the bootstrap location come from `configuration`, read
    // at every attempt.
    LobbyConnector(LobbySession& session, Configuration configuration, QObject* parent = nullptr);
    ~LobbyConnector() override;

    // Starts the bootstrap request. `login` carries the user's side of the login (nick,
    // router mark, country, release); the lobby's side (host, port, channel, key, password)
    // comes from the reply and the configuration, and so does TLS ([lobby] tls, tls_ca). A
    // proxy setting, configured location or tls value that cannot be used ends the attempt at
    // once with "Error connecting: " and failed().
    void connectToLobby(const ProxySettings& proxy, const LobbyLogin& login);
    // Another attempt of the same run, with what the last connectToLobby() was given. When
    // the bootstrap location cannot be reached, the last good reply of the run is used (the
    // chat says so).
    void reconnectToLobby();
    // Drops a request or lookup still under way, without a signal.
    void cancel();
    bool isAsking() const;
    // The longest the bootstrap request may take (tests shorten it).
    void setRequestDeadlineMs(int ms);

    // What the last attempt asked and learnt.
    const BootstrapTarget& target() const { return target_; }
    const QString& replyBody() const { return body_; }
    const LobbyValues& lobbyValues() const { return lobby_; }
    // The address the last attempt connected to ("" when it went to the name itself).
    const QString& lastAddress() const { return opening_.address; }

signals:
    void chatLine(const QString& text, ChatLineKind kind);
    // The reply was good: the session is now connecting (with the nick trimmed).
    void lobbyOpened();
    // The attempt ended before a lobby connection began; Connect may be pressed again.
    void failed();
    // This release is obsolete: the update notice is due, and this run cannot connect.
    void updateRequired();

private slots:
    // The lobby name's addresses. A slot by name: a lookup aborted with the attempt leaves
    // nothing behind, where a functor given to the lookup would stay allocated.
    void lobbyHostLookedUp(const QHostInfo& info);

private:
    void ask();
    void replied(const QByteArray& body);
    void requestFailed(const BootstrapFailure& failure);
    void openLobby();
    void addressesFound(const QStringList& addresses);

    LobbySession& session_;
    Configuration configuration_;
    BootstrapRequest* request_;
    ProxySettings proxy_;
    LobbyLogin login_;
    // The login the lobby is opened with, waiting for the host's addresses.
    LobbyLogin opening_;
    int lookupId_ = -1;
    LobbyAddressTurn addressTurn_;
    // Whether lobby_ holds a good reply of this run (a reconnect may fall back on it).
    bool haveGoodReply_ = false;
    BootstrapTarget target_;
    QString body_;
    LobbyValues lobby_;
    bool done_ = false;
};
