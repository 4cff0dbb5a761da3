/*
 * Joins a listed game in two stages. A double-click passes local checks, then sends WHO for the
 * host and a join notice. A non-empty askedHost_ marks the waiting join and keeps the game list
 * disabled until whoReplied, whoReplyMissing or a lost connection clears it. Only a reply about
 * askedHost_ goes on to cmdJoin_Click, which writes GTA2's settings and launches it. The
 * launcher's callback picks launchStarted or launchFailedWith, and timerCheckLaunched then polls
 * for the network window until it appears or GTA2 stops running.
 */
#include "JoiningController.h"

#include "common/AppError.h"
#include "desktop/KeyBlocker.h"
#include "games/GameNotices.h"
#include "gta2/Gta2Launcher.h"
#include "gta2/Gta2NetworkWindow.h"
#include "games/JoinRules.h"
#include "lobby/LobbySession.h"

#include <QTimer>
#include <utility>

JoiningController::JoiningController(LobbySession& lobby, ForeignWindows& windows, Gta2Launcher& launcher,
                                     KeyBlocker& keys, Gta2Access& gta2, std::function<bool()> behindRouter,
                                     QObject* parent)
    : QObject(parent), lobby_(lobby), windows_(windows), launcher_(launcher), keys_(keys), gta2_(gta2),
      behindRouter_(std::move(behindRouter))
{
    // timerCheckLaunched repeats until it is stopped; timerWhoReply is single-shot, so a missing
    // reply is reported only once per question.
    timerCheckLaunched = new QTimer(this);
    timerCheckLaunched->setObjectName(QStringLiteral("timerCheckLaunched"));
    timerCheckLaunched->setInterval(CheckLaunchedIntervalMs);
    timerWhoReply = new QTimer(this);
    timerWhoReply->setObjectName(QStringLiteral("timerWhoReply"));
    timerWhoReply->setSingleShot(true);
    timerWhoReply->setInterval(WhoReplyDeadlineMs);
    connect(timerCheckLaunched, &QTimer::timeout, this, &JoiningController::timerCheckLaunched_Timer);
    connect(timerWhoReply, &QTimer::timeout, this, &JoiningController::whoReplyMissing);
    // Every WHO reply the lobby gets reaches whoReplied; the filtering on askedHost_ happens
    // there.
    connect(&lobby_, &LobbySession::whoReply, this, &JoiningController::whoReplied);
    // Without a connection no answer can come: the list must not stay locked.
    connect(&lobby_, &LobbySession::disconnected, this, [this] {
        // Only a waiting join has anything to undo; without one a lost connection leaves the list
        // as it is.
        if (!isWaitingForHost())
            return;
        // askedHost_ is emptied here, so isWaitingForHost is false from now on and a late reply or
        // timeout is ignored; the old name still goes into the message.
        const QString host = std::exchange(askedHost_, QString());
        timerWhoReply->stop();
        emit chatLine(QStringLiteral("The connection to the lobby was lost before the server said where %1's computer is. "
                                     "Pick the game again once you are back in the lobby.")
                          .arg(host));
        emit gameListEnabled(true);
    });
}

JoiningController::~JoiningController() = default;

void JoiningController::setWhoReplyDeadlineMs(int ms) { timerWhoReply->setInterval(ms); }

void JoiningController::lstGames_DblClick(const QString& hostNick, const QString& hostVersion, const QString& ownNick)
{
    // An empty nick, a join already waiting for its host, or a launch of this controller still
    // under way ends the click without a word.
    if (hostNick.isEmpty() || isWaitingForHost() || launcher_.isBusyFor(this))
        return;
    JoinRequest request;
    request.hostNick = hostNick;
    request.hostVersion = hostVersion;
    request.ownNick = ownNick;
    // A nonzero window id means GTA2's network window is open already.
    request.networkWindowOpen = findGta2NetworkWindow(windows_) != 0;
    // The release is read from gta2.exe only when it decides (the cheaper checks come first).
    if (!request.networkWindowOpen && !isOwnGame(hostNick, ownNick)) {
        gta2_.detectRelease();
        request.localVersion = gta2_.releaseCode();
        request.localVersionText = gta2_.releaseText();
    }
    // A refusal is shown to the user and nothing is sent; the list was never disabled, so nothing
    // needs giving back.
    if (const std::optional<QString> refusal = joinRefusal(request)) {
        emit chatLine(*refusal);
        return;
    }
    // The wait is marked and its deadline started before the WHO goes out, so any answer to it
    // finds the join waiting.
    askedHost_ = hostNick;
    emit gameListEnabled(false);
    timerWhoReply->start();
    lobby_.send(QStringLiteral("WHO ") + askedHost_);
    lobby_.send(joinNotice(askedHost_, behindRouter_()));
}

void JoiningController::whoReplied(const QString& nick, const QString& host, const HostFacts& facts)
{
    // Replies while no join waits, or about any other nick, are dropped; the nick must match
    // askedHost_ exactly.
    if (!isWaitingForHost() || nick != askedHost_)
        return;
    // The wait ends first, so a second reply for the same nick finds no join waiting and is
    // ignored.
    askedHost_.clear();
    timerWhoReply->stop();
    // An empty address means the server answered without saying where the host is; the list is
    // given back and nothing is launched.
    if (facts.address.isEmpty()) {
        emit chatLine(QStringLiteral("The address of %1's computer (%2) could not be found, so the game cannot be "
                                     "joined. Try again in a moment, or pick another game.")
                          .arg(nick, host));
        emit gameListEnabled(true);
        return;
    }
    cmdJoin_Click(facts.address);
}

void JoiningController::whoReplyMissing()
{
    // Guards against a timeout that fires after the wait was ended another way.
    if (!isWaitingForHost())
        return;
    const QString host = askedHost_;
    askedHost_.clear();
    emit chatLine(QStringLiteral("%1 could not be reached: the lobby server did not say where that computer is. The "
                                 "host may have left; pick another game or try again.")
                      .arg(host));
    emit gameListEnabled(true);
}

void JoiningController::cmdJoin_Click(const QString& joinAddress)
{
    try {
        // Stored before any check, so joinAddress() names this address even when the launch then
        // fails.
        joinAddress_ = joinAddress;
        // Every failure path from here gives the list and Host back and emits launchFailed, so
        // callers can undo their own state.
        if (!gta2_.ensureGameExecutable()) {
            emit chatLine(QStringLiteral("gta2.exe was not found in the GTA2 folder, so GTA2 cannot be started. Choose "
                                         "the folder GTA2 is installed in with Tools > GTA2 folder, then join again."));
            emit gameListEnabled(true);
            emit launchFailed();
            return;
        }
        emit hostButtonEnabled(false);
        // The settings are written before the launch, so GTA2 starts on this address.
        gta2_.writeNetworkSettings(joinAddress_);
        const auto launched = [this](std::optional<Gta2Launcher::Failure> failure, const QString& message) {
            if (failure)
                launchFailedWith(message);
            else
                launchStarted();
        };
        // A false return means no start was made for this join; the message names the other start
        // under way.
        if (!launcher_.launch(gta2_.folder(), this, launched)) {
            emit chatLine(QStringLiteral("GTA2 is still being started for another game. Wait a moment, then try again."));
            emit hostButtonEnabled(true);
            emit gameListEnabled(true);
            emit launchFailed();
        }
    } catch (const AppError& e) {
        const QString text = QStringLiteral("Error joining: ") + e.description();
        emit chatLine(text);
        lobby_.sendReport(text);
        emit hostButtonEnabled(true);
        emit gameListEnabled(true);
        emit launchFailed();
    }
}

void JoiningController::launchStarted()
{
    // Window polling starts only once the launcher reports GTA2 started; the list and Host are
    // given back at once.
    timerCheckLaunched->start();
    emit hostButtonEnabled(true);
    emit gameListEnabled(true);
    emit launched();
}

void JoiningController::launchFailedWith(const QString& message)
{
    emit chatLine(QStringLiteral("Unable to launch GTA2.  You may need to update DirectX."));
    emit chatLine(message);
    // The lobby report carries only the word "directx", not the system's message.
    lobby_.sendReport(QStringLiteral("directx"));
    // Nothing runs: the list and Host must not stay locked.
    emit hostButtonEnabled(true);
    emit gameListEnabled(true);
    emit launchFailed();
}

void JoiningController::timerCheckLaunched_Timer()
{
    try {
        // Once the window is found it is brought forward, the key blocker is told, and polling
        // stops for good.
        if (const ForeignWindows::Id window = findGta2NetworkWindow(windows_)) {
            windows_.bringToFront(window);
            keys_.joinedGameWindowFound();
            timerCheckLaunched->stop();
            return;
        }
        // No window yet but GTA2 still runs: polling goes on, with no time limit.
        if (launcher_.gameRuns())
            return;
        // GTA2 ended without a window; the list and Host were already given back in launchStarted,
        // so only the message remains.
        timerCheckLaunched->stop();
        emit chatLine(QStringLiteral("GTA2 ended before its network window appeared. Check that GTA2 starts on this "
                                     "computer, then join again."));
    } catch (const AppError& e) {
        // An error is reported, but the timer keeps running, so polling goes on at the next tick.
        const QString text = QStringLiteral("error during GTA2 launch check: %1 %2").arg(e.number()).arg(e.description());
        emit chatLine(text);
        lobby_.sendReport(text);
    }
}
