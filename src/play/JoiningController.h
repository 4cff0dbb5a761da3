#pragma once
#include "gta2/Gta2Access.h"
#include "HostIdentity.h"

#include <QObject>
#include <QString>
#include <functional>

class ForeignWindows;
class Gta2Launcher;
class KeyBlocker;
class LobbySession;
class QTimer;
struct HostFacts;

// Joining a listed game: the checks of a double-click, the WHO query for the host's address
// and the join notice to the host; then, when the server names the host's address, GTA2's
// network settings for it and GTA2 itself. The same last step joins an address given on the
// command line.
//
// Only the answer to this copy's own question starts a game: a WHO reply that arrives while
// no join waits, or one about somebody else, is ignored, so neither the server nor another user
// can make the program rewrite GTA2's settings or start GTA2.
class JoiningController : public QObject {
    Q_OBJECT
public:
    // How long the host's address may take before the game list is given back.
    static constexpr int WhoReplyDeadlineMs = 15000;
    // How often GTA2's network window is looked for after the start. It is looked for as long
    // as GTA2 runs: a first start under Wine may take minutes before the window is there.
    static constexpr int CheckLaunchedIntervalMs = 100;

    JoiningController(LobbySession& lobby, ForeignWindows& windows, Gta2Launcher& launcher, KeyBlocker& keys,
                      Gta2Access& gta2, std::function<bool()> behindRouter, QObject* parent = nullptr);
    ~JoiningController() override;

    // A double-click on a listed game (its host's nick and release text) by the user of `ownNick`.
    void lstGames_DblClick(const QString& hostNick, const QString& hostVersion, const QString& ownNick);
    // Writes GTA2's settings for the address and starts GTA2 (the command line comes here too).
    void cmdJoin_Click(const QString& joinAddress);

    // A join waits for the host's address.
    bool isWaitingForHost() const { return !askedHost_.isEmpty(); }
    const QString& askedHost() const { return askedHost_; }
    // The address of the last game joined.
    const QString& joinAddress() const { return joinAddress_; }

    void setWhoReplyDeadlineMs(int ms);

    QTimer* timerCheckLaunched;
    QTimer* timerWhoReply;

signals:
    void chatLine(const QString& text);
    // The game list (disabled while a join waits for its host) and the Host button.
    void gameListEnabled(bool enabled);
    void hostButtonEnabled(bool enabled);
    // GTA2 is on its way: the user's typing goes back to the chat.
    void launched();
    // The launch came to nothing (GTA2 missing or not started).
    void launchFailed();

private:
    void whoReplied(const QString& nick, const QString& host, const HostFacts& facts);
    void whoReplyMissing();
    void launchStarted();
    void launchFailedWith(const QString& message);
    void timerCheckLaunched_Timer();

    LobbySession& lobby_;
    ForeignWindows& windows_;
    Gta2Launcher& launcher_;
    KeyBlocker& keys_;
    Gta2Access& gta2_;
    std::function<bool()> behindRouter_;
    QString askedHost_;
    QString joinAddress_;
};
