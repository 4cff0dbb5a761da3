// The lobby as the core runs it: Connect and Disconnect, the nick, the chat input, and what
// the session and the connector report back.
#include "SkelmarCore.h"

#include "common/Configuration.h"
#include "desktop/TrayAlerts.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"
#include "games/GameRowText.h"
#include "gta2/Gta2Installation.h"
#include "gta2/Gta2Release.h"
#include "lobby/ChatInput.h"
#include "lobby/GameListFeed.h"
#include "lobby/LobbyConnector.h"
#include "lobby/LobbyKeeper.h"
#include "lobby/LobbySession.h"
#include "lobby/LobbyTexts.h"
#include "lobby/UserListModel.h"
#include "platform/Dialogs.h"
#include "settings/ProxyPort.h"
#include "settings/Settings.h"

#include <QFileInfo>

void SkelmarCore::wireLobby()
{
    session_ = new LobbySession(services_.lookup, services_.ping, services_.configuration, this);
    session_->setObjectName(QStringLiteral("lobbySession"));
    // First to hear the session, so what it says comes before what the others do about it.
    auto* lobbyTexts = new LobbyTexts(*session_, services_.configuration, this);
    lobbyTexts->setObjectName(QStringLiteral("lobbyTexts"));
    connect(lobbyTexts, &LobbyTexts::chatLine, this, [this](const QString& text) { say(text); });
    connector_ = new LobbyConnector(*session_, services_.configuration, this);
    connector_->setObjectName(QStringLiteral("lobbyConnector"));
    // Reconnecting is on unless the settings dialog or skelmar.ini turned it off.
    keeper_ = new LobbyKeeper(*session_, *connector_, [this] { return settings_.reconnect() && services_.configuration.lobbyReconnect(); },
                              this);
    keeper_->setObjectName(QStringLiteral("lobbyKeeper"));
    lobbyTexts->follow(*keeper_);

    users_ = new UserListModel(this);
    users_->setObjectName(QStringLiteral("userList"));
    users_->follow(*session_);
    games_ = new GameListModel(this);
    games_->setObjectName(QStringLiteral("gameList"));
    gameFeed_ = new GameListFeed(*games_, *session_, this);

    const auto show = [this](const QString& text) { say(text); };
    connect(connector_, &LobbyConnector::chatLine, this, show);
    connect(connector_, &LobbyConnector::lobbyOpened, this, &SkelmarCore::lobbyOpened);
    // Connect stays disabled: this release cannot play with the others any more.
    connect(connector_, &LobbyConnector::updateRequired, this, [this] { emit connectEnabled(false); });
    connect(keeper_, &LobbyKeeper::connectTimedOut, this, [this] {
        services_.dialogs.message(dialogOwner_, QStringLiteral("The connection to the server timed out!"),
                                  QStringLiteral("Error"), Dialogs::Icon::Information);
        emit connectEnabled(true);
    });
    connect(keeper_, &LobbyKeeper::connectionEnded, this, &SkelmarCore::connectionEnded);
    connect(session_, &LobbySession::namesReceived, this, [this] {
        emit hostEnabled(true);
        emit chatEnabled(true);
    });
    // A host the lobby names (a game, a player who came) is where GTA2 is pointed at the end;
    // a watched country, a close host or a player alerts while the window is minimized.
    connect(gameFeed_, &GameListFeed::gameListed, this,
            [this](const QString& nick, const Announcement& game, const HostFacts& facts) {
                gta2_->setHostAddress(facts.address);
                trappedLobbyEvent([&] { alerts_->announcementAlert(nick, game.countryIndex, facts.pingMs); });
            });
    connect(session_, &LobbySession::userJoined, this, [this](const QString& nick, const HostFacts& facts) {
        gta2_->setHostAddress(facts.address);
        trappedLobbyEvent([&] { alerts_->joinAlert(nick, session_->ownNick(), facts.pingMs); });
    });
}

void SkelmarCore::connectToLobby()
{
    const bool asked = trapped(QStringLiteral("Error connecting: "), [this] {
        if (nick_.trimmed().isEmpty()) {
            say(QStringLiteral("You need a name"));
            return;
        }
        gta2_->detectRelease();
        Gta2Install install = gta2_->install();
        if (!canPlayOnline(install.gta2Version) || !gta2ExecutableExists(install)) {
            gta2_->chooseFolder();
            emit connectEnabled(true);
        }
        if (!canPlayOnline(gta2_->releaseCode())) {
            emit connectEnabled(true);
            return;
        }
        emit connectEnabled(false);
        ProxySettings proxy;
        proxy.enabled = settings_.proxyEnabled();
        proxy.server = settings_.proxyServer();
        proxy.portText = settings_.proxyPortText();
        proxy.port = proxyPortNumber(proxy.portText.trimmed());
        LobbyLogin login;
        login.nick = nick_;
        login.behindRouter = behindRouter_;
        login.countryCode = settings_.countryCode();
        login.releaseCode = gta2_->releaseCode();
        keeper_->connectToLobby(proxy, login);
    }, ErrorWording::Description, ErrorReach::ChatOnly);
    // A request that never went out: without this the user could not try again.
    if (!asked)
        emit connectEnabled(true);
}

void SkelmarCore::disconnectFromLobby() { keeper_->disconnectFromLobby(); }

void SkelmarCore::lobbyOpened()
{
    // The nick cannot change under a connection: it is the one logged in with.
    setNick(session_->ownNick());
    emit disconnectEnabled(true);
    emit nickLocked(true);
}

void SkelmarCore::connectionEnded(bool retrying)
{
    // The lists empty themselves; the controls of a logged-in user go.
    emit folderControlsEnabled(true);
    emit connectEnabled(true);
    emit hostEnabled(false);
    emit chatEnabled(false);
    emit disconnectEnabled(false);
    emit nickLocked(false);
    if (!retrying)
        return;
    // Another attempt follows by itself: Connect brings it forward, Disconnect stops it, and
    // the nick stays the one the lobby knows.
    emit disconnectEnabled(true);
    emit nickLocked(true);
}

bool SkelmarCore::canChat() const { return session_->isLoggedIn(); }

bool SkelmarCore::sendChatInput(const QString& text)
{
    // The echo names the user by the nick.
    const std::optional<ChatOutgoing> outgoing = chatOutgoing(text, session_->channel(), nick_, parsePos_, parseWord_);
    if (!outgoing)
        return false;
    send(outgoing->line);
    say(outgoing->echo);
    return true;
}
