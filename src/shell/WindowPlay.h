#pragma once
#include "WindowGta2Access.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class frmSkelmar;
class Gta2Launcher;
class HostingController;
class JoiningController;
class KeyBlocker;
class KeyGrab;
class LobbySession;
struct Gta2LaunchSetup;

// Playing from the main window: the Host button, a double-click on a listed game, the key
// blocker's check box and the join of an address from the command line, bound to the hosting
// and joining controllers. The controllers decide; this only carries their results to the
// controls.
class WindowPlay : public QObject {
    Q_OBJECT
public:
    // keyGrab: the key grab to block keys with (nullptr: the system's own); launchSetup: how GTA2
    // is started (unset: the configured runner).
    WindowPlay(frmSkelmar& window, LobbySession& lobby, KeyGrab* keyGrab, const std::optional<Gta2LaunchSetup>& launchSetup);
    ~WindowPlay() override;

    HostingController& hosting() const { return *hosting_; }
    JoiningController& joining() const { return *joining_; }
    KeyBlocker& keyBlocker() const { return *keyBlocker_; }

    void cmdHost_Click();
    void lstGames_DblClick();
    void chkDisable_Click();
    // Joins the address (already checked) and reports the outcome once GTA2 is on its way or
    // could not be started.
    // `said` holds what the joining said on the way (why it failed).
    void joinFromCommandLine(const QString& address, std::function<void(bool started, const QStringList& said)> done);
    // The join of an address (already checked) while the lobby stays open: what the joining
    // says goes to the chat view.
    void joinAddress(const QString& address);
    // Program end: the lobby hears that a hosted game is over, and the keys are let go.
    void shutdown();

private:
    void bindControls();

    frmSkelmar& window_;
    LobbySession& lobby_;
    WindowGta2Access gta2_;
    std::unique_ptr<KeyGrab> ownKeyGrab_;
    std::unique_ptr<Gta2Launcher> launcher_;
    std::unique_ptr<KeyBlocker> keyBlocker_;
    std::unique_ptr<class RouterPorts> routerPorts_;
    std::unique_ptr<HostingController> hosting_;
    std::unique_ptr<JoiningController> joining_;
};
