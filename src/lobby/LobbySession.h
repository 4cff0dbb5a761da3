#pragma once
#include "HostFacts.h"
#include "LobbyEnd.h"
#include "LobbyStatus.h"
#include "SessionEvent.h"

#include "common/Configuration.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class NameLookup;
class PingService;
struct Announcement;

// What a lobby connection needs to know before it opens: where to go and who logs in.
struct LobbyLogin {
    QString host;    // the lobby host's name (or address) as the bootstrap reply gave it
    QString address; // the address to connect to, picked from the host's; empty: connect to `host`
    quint16 port = 0;
    QString channel; // with its leading "#"
    QString channelKey;
    QString password;     // sent as PASS; empty: no PASS line
    QString nick;
    bool behindRouter = true;  // no external address: the real name carries the router mark
    QString countryCode;       // as it travels in the real name ("E1", "-", ...)
    QString releaseCode;       // the GTA2 release code ("2" for 10.5)
    // TLS to the lobby port: the server's certificate must check out for `host` against the
    // system's authorities and those of `tlsCaFile` (a PEM file; empty: none besides).
    bool tls = false;
    QString tlsCaFile;
};

// How a chat line reads: the window may draw the kinds differently; the text is always plain.
enum class ChatLineKind {
    Info,    // the program's own messages (connected, logging in, login complete, ...)
    Error,   // something failed; the text says what and what to do
    Channel, // "<nick> text" and actions in the channel
    Private, // a message to the user, or one to somebody else that reached us
    Event,   // joins, quits, parts, kicks, nick changes
};

// Why a user left the channel.
enum class UserLeaving { Quit, Part, Kick };

// Why the server would not let the user in.
enum class LoginRefusal {
    ChannelClosed, // the channel is full, invite-only or keyed differently: the server is being updated
    Banned,        // the user's address is banned
    BadNick,       // the nick is in use or holds characters the server does not take
};

// One connection to the lobby server, without a window. It owns the socket, cuts the received
// bytes into lines, answers the keep-alive, looks up and pings the hosts that lines name
// (through the services given to it) and hands every line on in the order the server sent it,
// as the typed signals below. Status codes follow the ten states of a lobby socket.
//
// The session builds no sentence: what happens to its connection (connecting, failures, lines
// cut short) goes out as sessionEvent(), what the lobby's lines mean as the typed signals, and
// LobbyTexts turns both into the chat view's lines. Nothing here reads or writes a widget.
class AppError;
class LobbySession : public QObject {
    Q_OBJECT
public:
    // The services are not owned and must outlive the session. The configuration names the
    // nick that error reports go to, read at every report.
    LobbySession(NameLookup& lookup, PingService& ping, Configuration configuration, QObject* parent = nullptr);
    ~LobbySession() override;

    // Opens a connection and logs in when it connects. An earlier connection is dropped first
    // (without QUIT). The attempt ends with connectTimedOut() when it has not connected within
    // the connect time-out (15 s).
    void open(const LobbyLogin& login);
    // The user's Disconnect: QUIT when the status last shown was a live one, then the socket
    // closes, a Disconnected event is told and disconnected() follows. Safe to call when closed.
    void disconnectFromLobby();
    // Sends one line (CR LF added). When not connected, a SendFailed event instead.
    void send(const QString& line);
    // An error report: an ErrorReported event (shown as an Error line), and sent to the
    // configured report nick.
    void reportError(const QString& text);
    // A handler of what the server sent failed: the chat says so and the report nick hears it.
    void reportProcessingError(const AppError& error);
    // Only the lobby half of a report.
    void sendReport(const QString& text);

    // The socket's state now, and what the status tick showed last.
    LobbyStatus status() const;
    LobbyStatus shownStatus() const;
    // True from the socket's connect to Disconnect (or a new attempt).
    bool isConnected() const;
    // True once the channel's names arrived after login.
    bool isLoggedIn() const;
    const QString& ownNick() const;
    const QString& channel() const;
    const QString& channelKey() const;
    // The local address of the connection ("" when closed).
    QString localAddress() const;

    // The connect time-out, the login deadline (from the connect to the end of the server's
    // greeting, 60 s) and the lookup deadline, for tests.
    void setConnectTimeoutMs(int ms);
    void setLoginDeadlineMs(int ms);
    void setLookupDeadlineMs(int ms);
    // A link that has been quiet for `quietMs` gets a PING of our own; when nothing at all
    // arrives within `answerMs` after it, the link is dead and the connection ends
    // (60 s and 30 s; tests shorten them). Checked by the status tick.
    void setDeadLinkTimesMs(int quietMs, int answerMs);
    // Whether the session itself tells the user how to get back after losing the connection
    // ("Press Connect to log in again."). Off while the program reconnects by itself: then
    // whoever tries again says what happened, and only disconnected() reports the loss.
    void setLossAdviceShown(bool shown);

    // Received lines held at most in the queue (waiting for a lookup or for their turn); past
    // it the socket is not read until lines have been handed on.
    static constexpr qsizetype QueueCeiling = 4096;
    // What the session holds of the received data, for tests and benchmarks: lines cut and not
    // yet handed on, and bytes read from the system not yet cut into lines.
    qsizetype heldLineCount() const;
    qsizetype heldByteCount() const;
    // True while some received line could be handed on without waiting for a lookup.
    bool hasLinesToHandleNow() const;

    // Feeds received bytes as if the socket had read them (fuzzers and benchmarks).
    void feedForTesting(const QByteArray& bytes);
    // Takes the login (own nick, channel) as open() would, without opening a connection, so
    // fed lines are read as this user's (fuzzers and benchmarks).
    void assumeLoginForTesting(const LobbyLogin& login);
    // Starts an attempt as open() does, over a link without a socket that counts as connected:
    // the login goes out (kept for takeSentForTesting) and fed lines are read as the server's
    // on it, until the connection ends (fuzzers).
    void beginLoginForTesting(const LobbyLogin& login);
    // That link fails as a socket reports it: closed by the server, or broken. The status tick
    // ends the connection, as after a real failure.
    void loseLinkForTesting(bool serverClosed);
    // What the session sent over that link since the last call.
    QByteArray takeSentForTesting();

signals:
    // The status tick (once a second) found a new status; Closing and Error run Disconnect
    // right after this signal.
    void statusChanged(LobbyStatus status);
    // Something happened to the connection itself that the user is told about, in the order
    // it happened among the other signals (LobbyTexts says it in the chat view).
    void sessionEvent(const SessionEvent& event);
    // The attempt connected (login lines were sent), or did not connect in time. With TLS,
    // connected means encrypted: nothing is sent before the handshake has finished.
    void connected();
    void connectTimedOut();
    // An encrypted attempt cannot succeed by trying again: the server's certificate did not
    // check out, or the authority file cannot be used. Comes before the attempt ends (with the
    // same text as its chat line); the end then says CertificateRefused.
    void certificateRefused(const QString& reason);
    // The connection ended (Disconnect ran): the lists of users and games empty. `end` says why.
    void disconnected(const LobbyEnd& end);
    // The server's greeting ended (376 or 422): MODE and JOIN went out.
    void greetingEnded();
    // The channel's names (without prefix marks); the first 353 after login also brings
    // loginComplete().
    void namesReceived(const QStringList& nicks);
    void loginComplete();
    // The server refused the nick (432/433) or another reason ends the login (banned, the
    // channel is full or keyed differently); Disconnect follows (its end tells the reasons
    // apart).
    void nickRefused(LoginRefusal why);
    // A chat message reached us: its line for the chat view (see receivedChat), and whether it
    // was said in the channel.
    void messageReceived(const QString& text, bool inChannel);
    // A user came; `self` when it is the user's own join (facts.address: the address the
    // server saw).
    void userJoined(const QString& nick, const HostFacts& facts, bool self);
    void userLeft(const QString& nick, UserLeaving how);
    void userRenamed(const QString& oldNick, const QString& newNick);
    // The user was kicked: Disconnect follows.
    void kickedOut(const QString& reason);
    // Game notices: an announcement with its host's facts (address and ping), the close
    // notice, and a player telling us they are joining our game.
    void announcement(const QString& nick, const Announcement& game, const HostFacts& facts);
    void gameClosed(const QString& nick);
    void joinNotice(const QString& nick, bool behindRouter);
    // A WHO reply (352): the nick it is about, its host field, and that host's address.
    void whoReply(const QString& nick, const QString& host, const HostFacts& facts);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
