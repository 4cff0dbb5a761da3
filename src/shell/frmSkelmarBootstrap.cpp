// The bootstrap request: before every connection the program asks where the lobby is and
// whether this release may still use it.
#include "frmSkelmar.h"

#include "common/AnsiCodePage.h"
#include "common/Config.h"
#include "discovery/BootstrapBody.h"
#include "discovery/BootstrapLobbyValues.h"
#include "discovery/BootstrapRequest.h"
#include "ui/frmUpdate.h"
#include "settings/ProxyPort.h"
#include "settings/Settings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

void frmSkelmar::wireBootstrap()
{
    bootstrapRequest_ = new BootstrapRequest(this);
    bootstrapRequest_->setObjectName(QStringLiteral("bootstrapRequest"));
    connect(bootstrapRequest_, &BootstrapRequest::replied, this, &frmSkelmar::bootstrapReplied);
    connect(bootstrapRequest_, &BootstrapRequest::failed, this, &frmSkelmar::bootstrapFailed);
}

// Raises AppError when the proxy settings or a configured location cannot be used; it runs
// inside the Connect button's error trap, which reports it.
void frmSkelmar::startBootstrap()
{
    cmdConnect->setEnabled(false);

    ProxySettings proxy;
    proxy.enabled = settings_.proxyEnabled();
    proxy.server = settings_.proxyServer();
    proxy.portText = settings_.proxyPortText();
    proxy.port = proxyPortNumber(proxy.portText.trimmed());
    const BootstrapTarget target = bootstrapTarget(config::bootstrapDirect(), config::bootstrapProxy(), proxy);
    if (!target.viaProxy)
        bootstrapUrl = target.location;
    bootstrapHost = target.host;
    bootstrapPath = target.path;

    bootstrapReply.clear();
    bootstrapBody.clear();
    bootstrapDone = false;
    bootstrapRequest_->start(target);
}

void frmSkelmar::bootstrapReplied(const QByteArray& body)
{
    if (bootstrapDone)
        return;
    bootstrapReply = fromAnsi(body);
    bootstrapBody = bootstrapReply;

    const BootstrapFields fields = parseBootstrapBody(bootstrapBody);
    if (!fields.current) {
        // Connect stays disabled: this release cannot play with the others any more.
        if (!updateNotice_)
            updateNotice_ = new frmUpdate(services_.dialogs, this);
        updateNotice_->show();
        updateNotice_->raise();
        return;
    }

    const LobbyValues defaults{config::lobbyChannel(), config::lobbyKey(), config::lobbyHost(), config::lobbyPort()};
    const LobbyValues lobby = applyBootstrapFields(fields, defaults, [this](const AppError& e) {
        reportError(QStringLiteral("Uh, we have a problem: ") + e.description());
    });
    channelName = QStringLiteral("#") + lobby.channel;
    channelKey = lobby.channelKey;
    lobbyHost = lobby.host;
    lobbyPort = lobby.port;
    bootstrapDone = true;

    const QString problem = lobbyValuesProblem(lobby);
    if (!problem.isEmpty()) {
        displaychat(QStringLiteral("Error connecting: ") + problem);
        cmdConnect->setEnabled(true);
        return;
    }
    startLobbyConnection(*lobbyPortNumber(lobbyPort));
}

void frmSkelmar::bootstrapFailed(const BootstrapFailure& failure)
{
    displaychat(QStringLiteral("Connection error!"));
    if (failure.refused)
        displaychat(QStringLiteral("Unable to connect to server.  Either your net connection is broken or the server is "
                                   "down.  Check %1 or %2 for server status.")
                        .arg(config::communityDomain(), config::statusDomain()));
    else
        displaychat(failure.description);
    cmdConnect->setEnabled(true);
}

void frmSkelmar::startLobbyConnection(quint16 port)
{
    timTimeout->start();
    ownNick = txtNick->text().trimmed();
    // A new attempt: whatever an earlier connection left behind must not count for this one.
    closeLobbySocket();
    lobbyConnected = false;
    // The login line names the local address in dotted form, and games run over IPv4.
    sockIRC->connectToHost(lobbyHost, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    txtNick->setText(ownNick);
    cmdDisconnect->setEnabled(true);
    setNickLocked(true);
}
