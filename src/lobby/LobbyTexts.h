#pragma once
#include "LobbySession.h"

#include "common/Configuration.h"

#include <QObject>
#include <QString>

// What the chat view says about the lobby: it listens to a session's typed signals (joins,
// parts, quits, renames, kicks, join notices, chat messages, the end of the login and its
// refusals) and says each as one line of its kind. Whoever shows the chat takes these lines
// here, and the session's own (connecting, failures) from LobbySession::chatLine.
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

signals:
    void chatLine(const QString& text, ChatLineKind kind);

private:
    void userJoined(const QString& nick, const HostFacts& facts, bool self);
    void userLeft(const QString& nick, UserLeaving how);
    void nickRefused(LoginRefusal why);

    Configuration configuration_;
};
