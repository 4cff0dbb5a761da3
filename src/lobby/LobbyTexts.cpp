/*
 * Turns a lobby session's signals into chat lines, each tagged with a kind. The constructor wires
 * each signal to a private member or to a short lambda that builds the sentence inline. Every path
 * ends in emitting chatLine, which is the only output. The session is not stored; Qt drops these
 * connections when either the session or the texts are destroyed. Only the copied configuration is
 * kept, for the community's site named in one refusal.
 */
#include "LobbyTexts.h"

#include "games/GameNotices.h"
#include "games/GameRowText.h"

#include <utility>

LobbyTexts::LobbyTexts(LobbySession& session, Configuration configuration, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration))
{
    // Qt calls the slots of one signal in the order they were connected, which is why this object
    // must be built before the session's other listeners.
    connect(&session, &LobbySession::userJoined, this, &LobbyTexts::userJoined);
    connect(&session, &LobbySession::userLeft, this, &LobbyTexts::userLeft);
    // A rename from "a" to "b" gives the Event line "* a is now known as b".
    connect(&session, &LobbySession::userRenamed, this, [this](const QString& oldNick, const QString& newNick) {
        emit chatLine(QStringLiteral("* ") + oldNick + QStringLiteral(" is now known as ") + newNick, ChatLineKind::Event);
    });
    connect(&session, &LobbySession::kickedOut, this, [this](const QString& reason) {
        // The reason is placed between spaced parentheses as received, and the line is an Error so
        // the chat can mark it.
        emit chatLine(QStringLiteral("You were kicked ( ") + reason + QStringLiteral(" )"), ChatLineKind::Error);
    });
    connect(&session, &LobbySession::joinNotice, this, [this](const QString& nick, bool behindRouter) {
        emit chatLine(joinNoticeChatText(nick, behindRouter), ChatLineKind::Event);
    });
    // The text is passed on unchanged; only the flag chooses between a Channel and a Private line.
    connect(&session, &LobbySession::messageReceived, this, [this](const QString& text, bool inChannel) {
        emit chatLine(text, inChannel ? ChatLineKind::Channel : ChatLineKind::Private);
    });
    connect(&session, &LobbySession::loginComplete, this,
            [this] { emit chatLine(QStringLiteral("Login complete."), ChatLineKind::Info); });
    connect(&session, &LobbySession::nickRefused, this, &LobbyTexts::nickRefused);
    connect(&session, &LobbySession::sessionEvent, this, &LobbyTexts::sessionEvent);
}

LobbyTexts::~LobbyTexts() = default;

// For the user's own join, an Info line with the address the server reported comes first; the join
// line itself is said for everyone, the user included, with the ping formatted by pingText.
void LobbyTexts::userJoined(const QString& nick, const HostFacts& facts, bool self)
{
    if (self)
        emit chatLine(QStringLiteral("The server detected your IP address as ") + facts.address, ChatLineKind::Info);
    emit chatLine(QStringLiteral("* ") + nick + QStringLiteral(" has joined ( ") + pingText(facts.pingMs) + QStringLiteral(" )"),
                  ChatLineKind::Event);
}

// Each case returns at once; a value outside the three leaves the chat without a line.
void LobbyTexts::userLeft(const QString& nick, UserLeaving how)
{
    switch (how) {
    case UserLeaving::Quit: emit chatLine(QStringLiteral("* ") + nick + QStringLiteral(" has quit"), ChatLineKind::Event); return;
    case UserLeaving::Part: emit chatLine(QStringLiteral("* ") + nick + QStringLiteral(" has left"), ChatLineKind::Event); return;
    case UserLeaving::Kick: emit chatLine(QStringLiteral("* ") + nick + QStringLiteral(" was wasted"), ChatLineKind::Event); return;
    }
}

// Every refusal is an Error line; only the closed channel needs the configuration, to send the
// user to the community's site.
void LobbyTexts::nickRefused(LoginRefusal why)
{
    switch (why) {
    case LoginRefusal::ChannelClosed:
        emit chatLine(QStringLiteral("Server is being updated.  Try connecting again or check ") + configuration_.communityDomain() +
                          QStringLiteral(" for information."),
                      ChatLineKind::Error);
        return;
    case LoginRefusal::Banned: emit chatLine(QStringLiteral("Your IP address is banned"), ChatLineKind::Error); return;
    case LoginRefusal::BadNick:
        emit chatLine(QStringLiteral("<!> Your name is either in use or contains illegal characters."), ChatLineKind::Error);
        return;
    }
}
