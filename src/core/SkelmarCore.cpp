#include "SkelmarCore.h"

#include "common/AppError.h"
#include "desktop/KeyBlocker.h"
#include "desktop/TrayAlerts.h"
#include "desktop/WaveOutput.h"
#include "games/GameListModel.h"
#include "gta2/Gta2Installation.h"
#include "lobby/LobbyConnector.h"
#include "lobby/LobbySession.h"
#include "platform/KeyGrab.h"
#include "play/HostingController.h"
#include "play/JoiningController.h"
#include "play/RouterPorts.h"
#include "settings/Settings.h"

#include <QTimer>

SkelmarCore::SkelmarCore(Settings& settings, const CoreServices& services, QObject* parent)
    : QObject(parent), settings_(settings), services_(services)
{
    setObjectName(QStringLiteral("skelmarCore"));
    gta2_ = new Gta2Installation(services_.store, services_.dialogs, this);
    gta2_->setObjectName(QStringLiteral("gta2Installation"));
    gta2_->setErrorTrap([this](const QString& whatFailed, const std::function<void()>& step) {
        return trapped(whatFailed, step);
    });
    // GTA2 plays under the lobby nick; a program without one gives GTA2 the game's own default.
    gta2_->setPlayerName([this] {
        if (nick_.isEmpty())
            setNick(QStringLiteral("GTA2Guy"));
        return nick_;
    });
    connect(gta2_, &Gta2Installation::chatLine, this, &SkelmarCore::say);
    connect(gta2_, &Gta2Installation::errorReport, this, &SkelmarCore::sendReport);
    wireLobby();
    wireAlerts();
    wirePlay();
}

SkelmarCore::~SkelmarCore()
{
    // Hosting and joining go before the launcher, the blocker and the lobby they talk to; the
    // blocker before the key grab it holds.
    joining_.reset();
    hosting_.reset();
    keyBlocker_.reset();
    delete connector_;
    connector_ = nullptr;
    delete session_;
    session_ = nullptr;
}

QTimer* SkelmarCore::timer(const QString& name) const { return findChild<QTimer*>(name); }

void SkelmarCore::setDialogOwner(QWidget* owner)
{
    dialogOwner_ = owner;
    gta2_->setDialogOwner(owner);
}

void SkelmarCore::setNick(const QString& nick)
{
    if (nick == nick_)
        return;
    nick_ = nick;
    emit nickChanged(nick_);
}

void SkelmarCore::say(const QString& text)
{
    ++sayDepth_;
    const auto show = [this](const QString& line) {
        chat_.append(line);
        emit chatLineAdded();
    };
    try {
        // In most runs this is the settings' first read: they load here.
        const bool stamped = settings_.timeStamps();
        show(stamped ? chatTimeStamp() + QStringLiteral(" - ") + text : text);
    } catch (const AppError& e) {
        const QString report = QStringLiteral("error during display chat: %1 %2").arg(e.number()).arg(e.description());
        if (sayDepth_ == 1) {
            reportError(report);
        } else {
            // The report itself failed the same way: show both lines plainly rather than loop.
            show(report);
            show(text);
        }
    }
    --sayDepth_;
}

void SkelmarCore::send(const QString& line) { session_->send(line); }

void SkelmarCore::reportError(const QString& text)
{
    say(text);
    sendReport(text);
}

void SkelmarCore::sendReport(const QString& text) { session_->sendReport(text); }

bool SkelmarCore::trapped(const QString& whatFailed, const std::function<void()>& step, ErrorWording wording,
                          ErrorReach reach)
{
    try {
        step();
        return true;
    } catch (const AppError& e) {
        const QString text = errorReportText(whatFailed, e, wording);
        if (reach == ErrorReach::ChatAndLobby)
            reportError(text);
        else
            say(text);
        return false;
    }
}

void SkelmarCore::trappedLobbyEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const AppError& e) {
        session_->reportProcessingError(e);
    }
}

void SkelmarCore::wireAlerts()
{
    alerts_ = new TrayAlerts(settings_, services_.notificationArea, makeSystemWaveOutput(services_.configuration), this);
    alerts_->setGta2FolderSource([this] { return gta2_->folder(); });
    alerts_->setDesktopNotifications(services_.notifications);
    connect(alerts_, &TrayAlerts::notificationsUnavailable, this, &SkelmarCore::say);
}

void SkelmarCore::closeRequested()
{
    // Once per run, however many close requests arrive while the program ends.
    if (closeStepsDone_)
        return;
    closeStepsDone_ = true;
    alerts_->removeIcon();
    // A hosted game is called off in the lobby, and the router's ports close.
    hosting_->sendCloseNoticeIfHosting();
    keyBlocker_->setWanted(false);
}

void SkelmarCore::writeAtEnd() { gta2_->writeAtEnd(); }

void SkelmarCore::openGta2Manager()
{
    const QString failure = gta2_->openManager(services_.windows, services_.runner);
    if (!failure.isEmpty())
        say(failure);
}
