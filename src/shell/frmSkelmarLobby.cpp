// The lobby as the window meets it: Connect and Disconnect, the status line, and what the
// session and the connector report back.
#include "frmSkelmar.h"
#include "games/GameVersionCodes.h"

#include "desktop/TrayAlerts.h"
#include "discovery/BootstrapTarget.h"
#include "games/GameListModel.h"
#include "games/GameRowText.h"
#include "common/Config.h"
#include "lobby/LobbyConnector.h"
#include "lobby/LobbyKeeper.h"
#include "platform/Dialogs.h"
#include "lobby/LobbySession.h"
#include "lobby/LobbyTexts.h"
#include "lobby/UserListModel.h"
#include "settings/ProxyPort.h"
#include "settings/Settings.h"
#include "ui/frmUpdate.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

void frmSkelmar::wireLobby()
{
    session_ = new LobbySession(services_.lookup, services_.ping, this);
    session_->setObjectName(QStringLiteral("lobbySession"));
    // First to hear the session, so what it says comes before what the others do about it.
    auto* lobbyTexts = new LobbyTexts(*session_, this);
    lobbyTexts->setObjectName(QStringLiteral("lobbyTexts"));
    connect(lobbyTexts, &LobbyTexts::chatLine, this, [this](const QString& text) { displaychat(text); });
    connector_ = new LobbyConnector(*session_, this);
    connector_->setObjectName(QStringLiteral("lobbyConnector"));
    // Reconnecting is on unless the settings dialog or skelmar.ini turned it off.
    keeper_ = new LobbyKeeper(*session_, *connector_, [this] { return settings_.reconnect() && config::lobbyReconnect(); },
                              this);
    keeper_->setObjectName(QStringLiteral("lobbyKeeper"));
    timerStatus = session_->findChild<QTimer*>(QStringLiteral("timerStatus"));
    timTimeout = session_->findChild<QTimer*>(QStringLiteral("timTimeout"));

    users_ = new UserListModel(this);
    users_->setObjectName(QStringLiteral("userList"));
    users_->follow(*session_);
    lstUsers->setModel(users_);
    lstUsers->setUniformItemSizes(true); // thousands of users: no per-row size checks
    lstUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(users_, &UserListModel::countChanged, lblCount, [this](int count) { lblCount->setText(playerCountText(count)); });

    connect(cmdConnect, &QPushButton::clicked, this, &frmSkelmar::cmdConnect_Click);
    connect(cmdDisconnect, &QPushButton::clicked, this, &frmSkelmar::cmdDisconnect_Click);

    connect(session_, &LobbySession::chatLine, this, [this](const QString& text) { displaychat(text); });
    connect(connector_, &LobbyConnector::chatLine, this, [this](const QString& text) { displaychat(text); });
    connect(keeper_, &LobbyKeeper::chatLine, this, [this](const QString& text) { displaychat(text); });
    connect(keeper_, &LobbyKeeper::statusText, lblStatus, &QLabel::setText);
    connect(connector_, &LobbyConnector::lobbyOpened, this, &frmSkelmar::lobbyOpened);
    // Connect stays disabled: this release cannot play with the others any more.
    connect(connector_, &LobbyConnector::updateRequired, this, [this] {
        cmdConnect->setEnabled(false);
        if (!updateNotice_)
            updateNotice_ = new frmUpdate(services_.dialogs, this);
        updateNotice_->show();
        updateNotice_->raise();
    });
    connect(keeper_, &LobbyKeeper::connectTimedOut, this, &frmSkelmar::connectTimedOut);
    connect(keeper_, &LobbyKeeper::connectionEnded, this, &frmSkelmar::connectionEnded);
    connect(session_, &LobbySession::namesReceived, this, [this] {
        cmdHost->setEnabled(true);
        cmdChat->setEnabled(true);
    });
    connect(session_, &LobbySession::userJoined, this,
            [this](const QString& nick, const HostFacts& facts) { userJoined(nick, facts); });
}

void frmSkelmar::cmdConnect_Click()
{
    const bool asked = trapped(QStringLiteral("Error connecting: "), [this] {
        // What the user typed is the nick to log in with.
        if (txtNick->text().trimmed().isEmpty()) {
            displaychat(QStringLiteral("You need a name"));
            return;
        }
        detectGta2VersionReported();
        if (!isPlayableRelease(gta2.gta2Version) || !QFileInfo(gta2.gta2ExePath).isFile()) {
            browseForGta2Folder();
            cmdConnect->setEnabled(true);
        }
        if (!isPlayableRelease(gta2.gta2Version)) {
            cmdConnect->setEnabled(true);
            return;
        }
        cmdConnect->setEnabled(false);
        ProxySettings proxy;
        proxy.enabled = settings_.proxyEnabled();
        proxy.server = settings_.proxyServer();
        proxy.portText = settings_.proxyPortText();
        proxy.port = proxyPortNumber(proxy.portText.trimmed());
        LobbyLogin login;
        login.nick = txtNick->text();
        login.behindRouter = noExternalIp;
        login.countryCode = settings_.countryCode();
        login.releaseCode = gta2.gta2Version;
        keeper_->connectToLobby(proxy, login);
    }, ErrorWording::Description, ErrorReach::ChatOnly);
    // A request that never went out: without this the user could not try again.
    if (!asked)
        cmdConnect->setEnabled(true);
}

void frmSkelmar::lobbyOpened()
{
    // The nick cannot change under a connection: the box shows the one logged in with.
    txtNick->setText(session_->ownNick());
    cmdDisconnect->setEnabled(true);
    setNickLocked(true);
}

void frmSkelmar::connectTimedOut()
{
    services_.dialogs.message(this, QStringLiteral("The connection to the server timed out!"), QStringLiteral("Error"),
                              Dialogs::Icon::Information);
    cmdConnect->setEnabled(true);
}

void frmSkelmar::cmdDisconnect_Click() { keeper_->disconnectFromLobby(); }

void frmSkelmar::connectionEnded(bool retrying)
{
    lobbyDisconnected();
    if (!retrying)
        return;
    // Another attempt follows by itself: Connect brings it forward, Disconnect stops it, and
    // the nick stays the one the lobby knows.
    cmdDisconnect->setEnabled(true);
    setNickLocked(true);
}

// The session has ended the connection (the user's Disconnect, a server that went away, a
// refused login, a kick); the lists empty themselves.
void frmSkelmar::lobbyDisconnected()
{
    mnuSettingsGTA2EXE->setEnabled(true);
    txtGTA2folder->setEnabled(true);
    cmdConnect->setEnabled(true);
    cmdHost->setEnabled(false);
    cmdChat->setEnabled(false);
    cmdDisconnect->setEnabled(false);
    setNickLocked(false);
    lblCount->setText(playerCountText(0));
}

void frmSkelmar::userJoined(const QString& nick, const HostFacts& facts)
{
    joinAddress = facts.address;
    trappedLobbyEvent([&] { alertForJoin(nick, pingText(facts.pingMs)); });
}

void frmSkelmar::trappedLobbyEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const AppError& e) {
        displaychat(QStringLiteral("Error processing a reply from the Skelmar server: ") + e.description());
        sendReport(QStringLiteral("processing: ") + e.description() + QString::number(e.number()));
    }
}

void frmSkelmar::setNickLocked(bool locked)
{
    // The nick cannot change under a connection: the box turns to the colour of inactive
    // frames while it is locked, and back to the ordinary colour of text boxes after.
    QPalette p = txtNick->palette();
    p.setColor(QPalette::Base, locked ? palette().color(QPalette::Inactive, QPalette::Window)
                                      : QApplication::palette(txtNick).color(QPalette::Base));
    txtNick->setPalette(p);
    txtNick->setEnabled(!locked);
}
