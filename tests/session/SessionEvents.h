#pragma once
// Everything a session says (the chat lines its LobbyTexts make of its signals and events),
// as one list of short texts in the order it was said, so a test can compare a whole
// conversation at once:
//   "chat[Info] Login complete."          chatLine(text, kind)
//   "joined bob 127.0.0.1 12"             userJoined (", self" for the user's own join)
//   "left carl kick"                       userLeft
//   "game bob 10.5 c76 127.0.0.1 12"       announcement (" R" behind a router, "c-" no country)
#include "games/GameNotices.h"
#include "games/GameRowText.h"
#include "lobby/LobbySession.h"
#include "lobby/LobbyTexts.h"

#include <QObject>
#include <QStringList>
#include <ostream>

// Readable failure messages for texts (gtest would print their bytes).
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline const char* kindName(ChatLineKind kind)
{
    switch (kind) {
    case ChatLineKind::Info: return "Info";
    case ChatLineKind::Error: return "Error";
    case ChatLineKind::Channel: return "Channel";
    case ChatLineKind::Private: return "Private";
    case ChatLineKind::Event: return "Event";
    }
    return "?";
}

class SessionEvents : public QObject {
public:
    // Made before anything else listens to the session, as the window makes its texts.
    SessionEvents(LobbySession& s, const Configuration& configuration) : texts(s, configuration)
    {
        const auto chat = [this](const QString& text, ChatLineKind kind) {
            add(QStringLiteral("chat[%1] %2").arg(QLatin1String(kindName(kind)), text));
        };
        connect(&texts, &LobbyTexts::chatLine, this, chat);
        connect(&s, &LobbySession::connected, this, [this] { add("connected"); });
        connect(&s, &LobbySession::connectTimedOut, this, [this] { add("timed out"); });
        connect(&s, &LobbySession::disconnected, this, [this] { add("disconnected"); });
        connect(&s, &LobbySession::greetingEnded, this, [this] { add("greeting ended"); });
        connect(&s, &LobbySession::namesReceived, this, [this](const QStringList& nicks) { add("names " + nicks.join(u' ')); });
        connect(&s, &LobbySession::loginComplete, this, [this] { add("login complete"); });
        connect(&s, &LobbySession::nickRefused, this, [this] { add("refused"); });
        connect(&s, &LobbySession::userJoined, this, [this](const QString& nick, const HostFacts& f, bool self) {
            add(QStringLiteral("joined %1 %2 %3%4").arg(nick, f.address, pingText(f.pingMs), self ? QStringLiteral(", self") : QString()));
        });
        connect(&s, &LobbySession::userLeft, this, [this](const QString& nick, UserLeaving how) {
            add(QStringLiteral("left %1 %2").arg(nick, how == UserLeaving::Quit   ? QStringLiteral("quit")
                                                       : how == UserLeaving::Part ? QStringLiteral("part")
                                                                                  : QStringLiteral("kick")));
        });
        connect(&s, &LobbySession::userRenamed, this,
                [this](const QString& from, const QString& to) { add(QStringLiteral("renamed %1 %2").arg(from, to)); });
        connect(&s, &LobbySession::kickedOut, this, [this](const QString& reason) { add("kicked out: " + reason); });
        connect(&s, &LobbySession::announcement, this, [this](const QString& nick, const Announcement& g, const HostFacts& f) {
            add(QStringLiteral("game %1 %2 c%3 %4 %5%6")
                    .arg(nick, g.versionText, g.countryIndex ? QString::number(*g.countryIndex) : QStringLiteral("-"),
                         f.address, pingText(f.pingMs), g.behindRouter ? QStringLiteral(" R") : QString()));
        });
        connect(&s, &LobbySession::gameClosed, this, [this](const QString& nick) { add("closed " + nick); });
        connect(&s, &LobbySession::joinNotice, this, [this](const QString& nick, bool behindRouter) {
            add(QStringLiteral("coming %1%2").arg(nick, behindRouter ? QStringLiteral(" R") : QString()));
        });
        connect(&s, &LobbySession::whoReply, this, [this](const QString& nick, const QString& host, const HostFacts& f) {
            add(QStringLiteral("who %1 %2 %3").arg(nick, host, f.address));
        });
    }

    // The events since the last take, and forgets them.
    QStringList take()
    {
        QStringList taken = all.mid(taken_);
        taken_ = all.size();
        return taken;
    }
    // Forgets every event.
    void reset()
    {
        all.clear();
        taken_ = 0;
    }
    // How many events came since the last take.
    qsizetype fresh() const { return all.size() - taken_; }
    // The chat lines among the events since the last take (without taking them).
    QStringList chat() const
    {
        QStringList lines;
        for (const QString& e : all.mid(taken_))
            if (e.startsWith(QLatin1String("chat[")))
                lines << e.mid(e.indexOf(u']') + 2);
        return lines;
    }

    QStringList all;
    LobbyTexts texts;

private:
    void add(const QString& event) { all << event; }
    qsizetype taken_ = 0;
};
