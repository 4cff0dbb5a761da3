#pragma once
#include "gta2/Gta2Access.h"
#include "HostIdentity.h"

#include <QObject>
#include <QString>
#include <functional>

class ForeignWindows;
class GameListModel;
class Gta2Launcher;
class KeyBlocker;
class LobbySession;
class QTimer;
class RouterPorts;

// Hosting a game: GTA2 is started on no stored address (or its open network window is used),
// Alt+C is pressed in the network window, and the game is announced to the channel at once and
// then every 20 seconds, at most 15 times in all runs of the program together (a lost lobby
// connection pauses the count; the game is announced again as soon as the login completes
// again). The user's own game stands on top of the list meanwhile. When the network window closes, the close notice
// takes the game off every list and the controls come back.
class HostingController : public QObject {
    Q_OBJECT
public:
    static constexpr int AnnounceIntervalMs = 20000;
    static constexpr int MaxReannouncements = 15;
    static constexpr int WindowPollMs = 1000;
    // A GTA2 that never shows its network window must not leave the user "hosting" a game
    // nobody can join.
    static constexpr int FindWindowLimitMs = 60000;

    HostingController(LobbySession& lobby, GameListModel& games, ForeignWindows& windows, Gta2Launcher& launcher,
                      KeyBlocker& keys, Gta2Access& gta2, std::function<HostIdentity()> identity,
                      QObject* parent = nullptr);
    ~HostingController() override;

    // The Host button.
    void cmdHost_Click();
    // From the Host button until the hosted game's network window has gone.
    bool isHosting() const { return hosting_; }
    // Announcements made since the count last wrapped at MaxReannouncements.
    int hostTicks() const { return hostTicks_; }
    // Program end: the lobby hears that the game is over, and the router is asked to close
    // GTA2's ports (waiting for it a second or two at most).
    void sendCloseNoticeIfHosting();
    // Program end without the notice (the window sends it): the router closes GTA2's ports.
    void closeRouterPorts();

    void setFindWindowLimitMs(int ms) { findWindowLimitMs_ = ms; }
    // Opens GTA2's ports on the router while hosting (not owned; nullptr: never). While they
    // are open the game is announced without the router mark, since players outside can join.
    void setRouterPorts(RouterPorts* ports);

    QTimer* TimerHost;
    QTimer* timerFindHostWindow;
    QTimer* timerCloseHostedGame;

signals:
    void chatLine(const QString& text);
    // The Host button's state; the GTA2 folder controls (menu item and box), which must not
    // change under a running game.
    void hostButtonEnabled(bool enabled);
    void folderControlsEnabled(bool enabled);
    void hostingChanged(bool hosting);

private:
    void startHosting();
    void launchStarted();
    void launchFailed(const QString& message);
    void beginAnnouncing();
    void resumeAnnouncing();
    void sendAnnouncement();
    void addOwnGame();
    void pressAltC(quint64 window);
    void TimerHost_Timer();
    void timerFindHostWindow_Timer();
    void timerCloseHostedGame_Timer();
    void endHosting();
    void report(const QString& text);
    HostIdentity hostIdentity() const;

    LobbySession& lobby_;
    GameListModel& games_;
    ForeignWindows& windows_;
    Gta2Launcher& launcher_;
    KeyBlocker& keys_;
    Gta2Access& gta2_;
    std::function<HostIdentity()> identity_;
    bool hosting_ = false;
    int hostTicks_ = 0;
    // The connection was lost while the game was being announced: announce again at the
    // next completed login.
    bool resumeAfterLogin_ = false;
    int findWindowLimitMs_ = FindWindowLimitMs;
    qint64 findWindowStartedMs_ = 0;
    RouterPorts* routerPorts_ = nullptr;
};
