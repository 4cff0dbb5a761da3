#pragma once
#include "LobbyKeeper.h"
#include "LobbySession.h"

#include "common/Configuration.h"

#include <QObject>
#include <QString>

// What the chat view says about the lobby: it listens to a session's typed signals (joins,
// parts, quits, renames, kicks, join notices, chat messages, the end of the login and its
// refusals) and to its sessionEvent() (connecting, encryption, failures, losses, Disconnect,
// lines it could not send or cut short, handler errors and reports), and says each as lines
// of their kind. Once it follows a keeper, it also says what the keeper tells about trying
// again. Whoever shows the chat takes every line about the session and the keeper here.
//
// Make it before anything else listens to the session, so its lines come before whatever the
// others do with the same event (as the chat has always read).
class LobbyTexts : public QObject {
    Q_OBJECT
public:
    // The session is not owned and must outlive the texts. The configuration names the
    // community's site where a sentence sends the user there.
    LobbyTexts(LobbySession& session, Configuration configuration, QObject* parent = nullptr);
    ~LobbyTexts() override;

    // Says the keeper's reconnect events too (ReconnectTexts.cpp). The keeper is not owned.
    void follow(LobbyKeeper& keeper);

signals:
    void chatLine(const QString& text, ChatLineKind kind);

private:
    void userJoined(const QString& nick, const HostFacts& facts, bool self);
    void userLeft(const QString& nick, UserLeaving how);
    void nickRefused(LoginRefusal why);
    // SessionTexts.cpp.
    void sessionEvent(const SessionEvent& event);

    Configuration configuration_;
};

// One line of the chat view.
struct ChatLine {
    QString text;
    ChatLineKind kind = ChatLineKind::Info;
};

// What the chat says for one of the keeper's reconnect events.
ChatLine reconnectLine(const ReconnectEvent& event);
