// The lobby connection: Connect, the login, the status line, the time-out and Disconnect.
#include "frmSkelmar.h"

#include "common/Config.h"
#include "platform/Dialogs.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include "games/GameListModel.h"
#include "lobby/UserListModel.h"

#include <QListView>
#include <QPushButton>
#include <QTimer>

namespace {
// The texts of the ten socket states, by code.
const char* const kStatusTexts[] = {"Disconnected", "Open",      "Listening", "Connection pending", "Resolving host",
                                    "Host resolved", "Connecting", "Connected", "Closing",            "Error"};
constexpr int kClosing = 8;
constexpr int kError = 9;

bool usableRelease(const QString& code)
{
    return !code.isEmpty() && code != QLatin1String("-") && code != QLatin1String("demo");
}
} // namespace

void frmSkelmar::wireLobbyConnection()
{
    connect(cmdConnect, &QPushButton::clicked, this, &frmSkelmar::cmdConnect_Click);
    connect(cmdDisconnect, &QPushButton::clicked, this, &frmSkelmar::cmdDisconnect_Click);
    connect(sockIRC, &QAbstractSocket::connected, this, &frmSkelmar::sockIRC_Connect);
    connect(sockIRC, &QAbstractSocket::errorOccurred, this, &frmSkelmar::sockIRC_Error);
    connect(timTimeout, &QTimer::timeout, this, &frmSkelmar::timTimeout_Timer);
    wireBootstrap();
}

void frmSkelmar::cmdConnect_Click()
{
    const bool started = trapped(QStringLiteral("Error connecting: "), [this] {
        if (txtNick->text().trimmed().isEmpty()) {
            displaychat(QStringLiteral("You need a name"));
            return;
        }
        detectGta2VersionReported();
        if (!usableRelease(gta2.gta2Version) || !QFileInfo(gta2.gta2ExePath).isFile()) {
            browseForGta2Folder();
            cmdConnect->setEnabled(true);
        }
        if (!usableRelease(gta2.gta2Version)) {
            cmdConnect->setEnabled(true);
            return;
        }
        startBootstrap();
    }, ErrorWording::Description, ErrorReach::ChatOnly);
    // A request that never went out: without this the user could not try again.
    if (!started)
        cmdConnect->setEnabled(true);
}

void frmSkelmar::sockIRC_Connect()
{
    lobbyConnected = true;
    displaychat(QStringLiteral("> Connected to Skelmar server."));
    displaychat(QStringLiteral("Logging in..."));
    const QString password = config::lobbyPassword();
    if (!password.isEmpty())
        send(QStringLiteral("PASS ") + password);
    send(QStringLiteral("NICK ") + ownNick);
    // The real name carries the router mark, the country and the release to every other copy.
    send(QStringLiteral("USER ") + ownNick + u' ' + sockIRC->localAddress().toString() +
         (noExternalIp ? QStringLiteral(" Skelmar :Skelmar R") : QStringLiteral(" Skelmar :Skelmar ")) +
         settings_.countryCode() + u' ' + gta2.gta2Version);
}

void frmSkelmar::sockIRC_Error(QAbstractSocket::SocketError error)
{
    // By the time the status timer looks, the socket is unconnected again; remember what
    // happened so the next tick still ends the connection properly.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        lobbyTrouble_ = kClosing;
        displaychat(QStringLiteral("The Skelmar server closed the connection. Press Connect to log in again."));
    } else {
        lobbyTrouble_ = kError;
        displaychat(QStringLiteral("Connection to the Skelmar server failed: ") + sockIRC->errorString() +
                    QStringLiteral(". Check your net connection and press Connect to try again."));
    }
}

int frmSkelmar::lobbyStatusCode() const
{
    if (lobbyTrouble_ != 0)
        return lobbyTrouble_;
    switch (sockIRC->state()) {
    case QAbstractSocket::UnconnectedState: return 0;
    case QAbstractSocket::BoundState: return 1;
    case QAbstractSocket::ListeningState: return 2;
    case QAbstractSocket::HostLookupState: return 4;
    case QAbstractSocket::ConnectingState: return 6;
    case QAbstractSocket::ConnectedState: return 7;
    case QAbstractSocket::ClosingState: return kClosing;
    }
    return -1;
}

void frmSkelmar::timerStatus_Timer()
{
    trapped(QStringLiteral("Network status timer error: "), [this] {
        const int code = lobbyStatusCode();
        // Disconnect runs before the label changes: it decides on QUIT by what the label
        // showed until now.
        if (code == kClosing || code == kError)
            cmdDisconnect_Click();
        lblStatus->setText(code >= 0 && code <= 9 ? QLatin1String(kStatusTexts[code]) : QString());
    });
}

void frmSkelmar::timTimeout_Timer()
{
    if (lobbyConnected)
        return;
    // Stopped before the box: while it waits for OK the timer must not fire again.
    timTimeout->stop();
    closeLobbySocket();
    services_.dialogs.message(this, QStringLiteral("The connection to the server timed out!"), QStringLiteral("Error"),
                               Dialogs::Icon::Information);
    cmdConnect->setEnabled(true);
}

void frmSkelmar::cmdDisconnect_Click()
{
    mnuSettingsGTA2EXE->setEnabled(true);
    txtGTA2folder->setEnabled(true);
    loginShown = false;
    const QString shown = lblStatus->text();
    if (shown != QLatin1String("Closing") && shown != QLatin1String("Disconnected") && shown != QLatin1String("Error"))
        send(QStringLiteral("QUIT :Skelmar"));
    clearLobbyLists();
    displaychat(QStringLiteral("* Disconnected *"));
    closeLobbySocket();
    lobbyConnected = false;

    cmdConnect->setEnabled(true);
    timTimeout->stop();
    cmdHost->setEnabled(false);
    cmdChat->setEnabled(false);
    cmdDisconnect->setEnabled(false);
    TimerHost->stop();
    games_->stopAgeing();
    timerCloseHostedGame->stop();
    setNickLocked(false);
    lblCount->setText(QStringLiteral("0 players"));
}

void frmSkelmar::closeLobbySocket()
{
    // Hand what was sent (QUIT) to the system before the socket goes; abort() would drop it
    // and disconnectFromHost() could linger in "Closing" with a peer that stopped reading.
    sockIRC->flush();
    sockIRC->abort();
    // After a close by the server the device is still open for its last bytes: close it, so
    // nothing of the old connection is read as part of the next.
    sockIRC->close();
    lobbyTrouble_ = 0;
}

void frmSkelmar::clearLobbyLists()
{
    users_->clear();
    games_->clear();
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
