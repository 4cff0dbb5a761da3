#pragma once
#include "LobbySession.h"

#include "discovery/BootstrapLobbyValues.h"
#include "discovery/BootstrapTarget.h"

#include <QObject>

class BootstrapRequest;
struct BootstrapFailure;

// The way into the lobby, without a window: before every connection it asks the bootstrap
// location (directly, or through the user's proxy) whether this release is still current and
// where the lobby is, then opens the session there. Its texts for the chat view come through
// chatLine(); the failures of the session it opens are the session's.
class LobbyConnector : public QObject {
    Q_OBJECT
public:
    explicit LobbyConnector(LobbySession& session, QObject* parent = nullptr);
    ~LobbyConnector() override;

    // Starts the bootstrap request. `login` carries the user's side of the login (nick,
    // router mark, country, release); the lobby's side (host, port, channel, key, password)
    // comes from the reply and the configuration, and so does TLS ([lobby] tls, tls_ca). A
    // proxy setting, configured location or tls value that cannot be used ends the attempt at
    // once with "Error connecting: " and failed().
    void connectToLobby(const ProxySettings& proxy, const LobbyLogin& login);
    // Drops a request still under way, without a signal.
    void cancel();
    bool isAsking() const;
    // The longest the bootstrap request may take (tests shorten it).
    void setRequestDeadlineMs(int ms);

    // What the last attempt asked and learnt.
    const BootstrapTarget& target() const { return target_; }
    const QString& replyBody() const { return body_; }
    const LobbyValues& lobbyValues() const { return lobby_; }

signals:
    void chatLine(const QString& text, ChatLineKind kind);
    // The reply was good: the session is now connecting (with the nick trimmed).
    void lobbyOpened();
    // The attempt ended before a lobby connection began; Connect may be pressed again.
    void failed();
    // This release is obsolete: the update notice is due, and this run cannot connect.
    void updateRequired();

private:
    void replied(const QByteArray& body);
    void requestFailed(const BootstrapFailure& failure);

    LobbySession& session_;
    BootstrapRequest* request_;
    LobbyLogin login_;
    BootstrapTarget target_;
    QString body_;
    LobbyValues lobby_;
    bool done_ = false;
};
