#include "HostingController.h"

#include "common/AppError.h"
#include "desktop/KeyBlocker.h"
#include "games/GameListModel.h"
#include "games/GameNotices.h"
#include "games/GameVersionCodes.h"
#include "gta2/Gta2Launcher.h"
#include "gta2/Gta2NetworkWindow.h"
#include "lobby/LobbySession.h"
#include "play/RouterPorts.h"

#include <QDateTime>
#include <QTimer>
#include <utility>

namespace {
QTimer* makeTimer(QObject* parent, const char* name, int interval)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
}

const QString kLaunchFailed = QStringLiteral("Unable to launch GTA2.  You may need to update DirectX.");
} // namespace

HostingController::HostingController(LobbySession& lobby, GameListModel& games, ForeignWindows& windows,
                                     Gta2Launcher& launcher, KeyBlocker& keys, Gta2Access& gta2,
                                     std::function<HostIdentity()> identity, QObject* parent)
    : QObject(parent), lobby_(lobby), games_(games), windows_(windows), launcher_(launcher), keys_(keys), gta2_(gta2),
      identity_(std::move(identity))
{
    TimerHost = makeTimer(this, "TimerHost", AnnounceIntervalMs);
    timerFindHostWindow = makeTimer(this, "timerFindHostWindow", WindowPollMs);
    timerCloseHostedGame = makeTimer(this, "timerCloseHostedGame", WindowPollMs);
    connect(TimerHost, &QTimer::timeout, this, &HostingController::TimerHost_Timer);
    connect(timerFindHostWindow, &QTimer::timeout, this, &HostingController::timerFindHostWindow_Timer);
    connect(timerCloseHostedGame, &QTimer::timeout, this, &HostingController::timerCloseHostedGame_Timer);
    // A lost connection stops the announcements and the watch on the window; when the login
    // completes again and the network window is still open, the game is announced again and
    // the repetition goes on where it stopped. Hosting ends when the window goes or the user
    // hosts again.
    connect(&lobby_, &LobbySession::disconnected, this, [this](const LobbyEnd& end) {
        resumeAfterLogin_ = hosting_ && TimerHost->isActive() && end.kind != LobbyEndKind::UserDisconnect;
        TimerHost->stop();
        timerCloseHostedGame->stop();
        // Nobody in the lobby can find the game any more: the router need not keep it open.
        if (routerPorts_)
            routerPorts_->close();
    });
    connect(&lobby_, &LobbySession::loginComplete, this, [this] {
        if (std::exchange(resumeAfterLogin_, false) && hosting_)
            resumeAnnouncing();
    });
}

void HostingController::resumeAnnouncing()
{
    try {
        // GTA2 is still being started: its window is looked for as before.
        if (!timerFindHostWindow->isActive()) {
            if (!findGta2NetworkWindow(windows_)) {
                endHosting(); // the game started (or was closed) while we were away
                return;
            }
            timerCloseHostedGame->start();
        }
        if (routerPorts_)
            routerPorts_->open();
        TimerHost->start();
        // The announcement that was due while the connection was down, counted as one of the
        // repetitions so the whole run of announcements is as long as without the gap.
        TimerHost_Timer();
    } catch (const AppError& e) {
        report(QStringLiteral("error during host timer: %1 %2").arg(e.number()).arg(e.description()));
    }
}

void HostingController::setRouterPorts(RouterPorts* ports)
{
    if (routerPorts_)
        disconnect(routerPorts_, nullptr, this, nullptr);
    routerPorts_ = ports;
    if (!routerPorts_)
        return;
    connect(routerPorts_, &RouterPorts::chatLine, this, &HostingController::chatLine);
    // The user's own row shows at once whether outsiders can join; the lobby hears it with the
    // next announcement.
    connect(routerPorts_, &RouterPorts::openChanged, this, [this] {
        if (hosting_)
            addOwnGame();
    });
}

HostIdentity HostingController::hostIdentity() const
{
    HostIdentity me = identity_();
    if (routerPorts_ && routerPorts_->isOpen())
        me.behindRouter = false;
    return me;
}

HostingController::~HostingController() = default;

void HostingController::report(const QString& text)
{
    emit chatLine(text);
    lobby_.sendReport(text);
}

void HostingController::cmdHost_Click()
{
    if (launcher_.isBusyFor(this))
        return; // GTA2 is on its way from the last click
    try {
        if (!gta2_.ensureGameForHosting())
            return;
        startHosting();
    } catch (const AppError& e) {
        report(QStringLiteral("Error joining: ") + e.description());
    }
}

void HostingController::startHosting()
{
    emit folderControlsEnabled(false);
    // A hosted game must not open on the address of the last game the user joined.
    gta2_.forgetHostAddress();
    gta2_.writeNetworkSettings(QString());

    if (const ForeignWindows::Id window = findGta2NetworkWindow(windows_)) {
        beginAnnouncing();
        pressAltC(window);
        timerCloseHostedGame->start();
        return;
    }
    // The game is announced once GTA2 is really on its way: a failed start must not leave a
    // game in every list that nobody can join.
    emit hostButtonEnabled(false);
    const auto launched = [this](std::optional<Gta2Launcher::Failure> failure, const QString& message) {
        if (failure)
            launchFailed(message);
        else
            launchStarted();
    };
    if (!launcher_.launch(gta2_.folder(), this, launched)) {
        emit hostButtonEnabled(true);
        emit folderControlsEnabled(true);
        emit chatLine(QStringLiteral("GTA2 is still being started for another game. Wait a moment, then press Host again."));
    }
}

void HostingController::launchStarted()
{
    findWindowStartedMs_ = QDateTime::currentMSecsSinceEpoch();
    timerFindHostWindow->start();
    beginAnnouncing();
}

void HostingController::launchFailed(const QString& message)
{
    emit chatLine(kLaunchFailed);
    emit chatLine(message);
    lobby_.sendReport(QStringLiteral("Error joining: ") + message);
    emit hostButtonEnabled(true);
    emit folderControlsEnabled(true);
}

void HostingController::beginAnnouncing()
{
    emit hostButtonEnabled(false);
    sendAnnouncement();
    TimerHost->start();
    hosting_ = true;
    emit hostingChanged(true);
    addOwnGame();
    if (routerPorts_)
        routerPorts_->open();
}

void HostingController::sendAnnouncement()
{
    const HostIdentity me = hostIdentity();
    lobby_.send(announcementNotice(lobby_.channel(), announcementBody(gta2_.releaseCode(), me.countryCode, me.behindRouter)));
}

void HostingController::addOwnGame()
{
    const HostIdentity me = hostIdentity();
    games_.addOwnGame(lobby_.ownNick(), me.behindRouter, ownGameVersionText(gta2_.releaseCode()), me.countryName);
}

void HostingController::pressAltC(quint64 window)
{
    windows_.bringToFront(window);
    windows_.sendAltC(window);
}

void HostingController::TimerHost_Timer()
{
    try {
        if (!lobby_.isConnected())
            return;
        sendAnnouncement();
        addOwnGame();
        if (++hostTicks_ == MaxReannouncements) {
            hostTicks_ = 0;
            TimerHost->stop();
            emit chatLine(QStringLiteral(
                "Hosting time expired.  If you want to host again, close GTA2 and click the host button."));
        }
    } catch (const AppError& e) {
        report(QStringLiteral("error during host timer: %1 %2").arg(e.number()).arg(e.description()));
    }
}

void HostingController::timerFindHostWindow_Timer()
{
    try {
        if (const ForeignWindows::Id window = findGta2NetworkWindow(windows_)) {
            timerFindHostWindow->stop();
            timerCloseHostedGame->start();
            pressAltC(window);
            return;
        }
        if (QDateTime::currentMSecsSinceEpoch() - findWindowStartedMs_ < findWindowLimitMs_)
            return;
        timerFindHostWindow->stop();
        endHosting();
        emit chatLine(QStringLiteral("GTA2's network window did not appear within %1 seconds, so the game was taken "
                                     "off the list. Check that GTA2 starts on this computer, then press Host again.")
                          .arg(findWindowLimitMs_ / 1000));
    } catch (const AppError& e) {
        report(QStringLiteral("timerFindHostWindow error:") + e.description());
    }
}

void HostingController::timerCloseHostedGame_Timer()
{
    try {
        if (findGta2NetworkWindow(windows_))
            return;
        endHosting();
        // The game itself runs now, full screen: the keys that would interrupt it go.
        keys_.hostedGameWindowClosed();
    } catch (const AppError& e) {
        report(QStringLiteral("error detecting that hosted game has closed: %1 %2").arg(e.number()).arg(e.description()));
    }
}

void HostingController::endHosting()
{
    games_.removeGameOf(lobby_.ownNick().trimmed());
    hosting_ = false;
    TimerHost->stop();
    if (lobby_.isConnected())
        lobby_.send(closeNotice(lobby_.channel()));
    timerCloseHostedGame->stop();
    if (routerPorts_)
        routerPorts_->close();
    emit hostingChanged(false);
    emit hostButtonEnabled(true);
    emit folderControlsEnabled(true);
}

void HostingController::sendCloseNoticeIfHosting()
{
    if (hosting_ && lobby_.isConnected())
        lobby_.send(closeNotice(lobby_.channel()));
    closeRouterPorts();
}

void HostingController::closeRouterPorts()
{
    // The program ends: the router is asked to close the ports, briefly; a mapping it did not
    // get to ends with its lease.
    if (routerPorts_)
        routerPorts_->shutdown();
}
