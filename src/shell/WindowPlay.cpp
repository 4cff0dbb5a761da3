/*
 * Builds the play machinery for the main window and wires it to the window's controls. The
 * constructor makes, in this order, a key grab (only if none was given), the launcher, the key
 * blocker, the hosting controller with its router ports, and the joining controller. Each later
 * object takes references to earlier ones, and the destructor removes the dependants first.
 * bindControls turns controller signals into control changes and control events into controller
 * calls.
 */
#include "WindowPlay.h"

#include "frmSkelmar.h"
#include "desktop/KeyBlocker.h"
#include "games/GameListModel.h"
#include "gta2/Gta2Launcher.h"
#include "platform/KeyGrab.h"
#include "lobby/LobbySession.h"
#include "play/HostingController.h"
#include "play/JoiningController.h"
#include "play/RouterPorts.h"
#include "platform/PortMapper.h"
#include "settings/CountryTable.h"
#include "settings/FileRegistryStore.h"
#include "settings/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

WindowPlay::WindowPlay(frmSkelmar& window, LobbySession& lobby, KeyGrab* keyGrab,
                       const std::optional<Gta2LaunchSetup>& launchSetup)
    : QObject(&window), window_(window), lobby_(lobby), gta2_(window)
{
    // The window owns a key grab only when it creates one here. A grab handed in by the caller
    // stays the caller's.
    if (!keyGrab) {
        ownKeyGrab_ = createNativeKeyGrab();
        keyGrab = ownKeyGrab_.get();
    }
    // An unset launch setup becomes a default-constructed Gta2LaunchSetup.
    launcher_ = std::make_unique<Gta2Launcher>(RegistryStore::shared(), launchSetup.value_or(Gta2LaunchSetup()));
    // The predicate reads the DisableKeys setting each time the blocker asks, so a later change in
    // the settings is seen without rebuilding the blocker.
    keyBlocker_ = std::make_unique<KeyBlocker>(*keyGrab, [this] {
        return window_.settings().check(Settings::Check::DisableKeys) == 1;
    });
    hosting_ = std::make_unique<HostingController>(
        lobby_, window_.gameList(), window_.services().windows, *launcher_, *keyBlocker_, gta2_, [this] {
            const Settings& s = window_.settings();
            const int country = s.countryIndex();
            const QStringList& names = countryNames();
            // A country index that is -1 or past the end of the name table gives an empty name
            // rather than indexing out of range.
            return HostIdentity{s.countryCode(), country >= 0 && country < names.size() ? names.at(country) : QString(),
                                window_.noExternalIp};
        });
    // The router ports get a factory for the mapper and a predicate that reads the openRouterPorts
    // setting each time it is called.
    routerPorts_ = std::make_unique<RouterPorts>(&createSystemPortMapper,
                                                 [this] { return window_.settings().openRouterPorts(); });
    hosting_->setRouterPorts(routerPorts_.get());
    joining_ = std::make_unique<JoiningController>(lobby_, window_.services().windows, *launcher_, *keyBlocker_, gta2_,
                                                   [this] { return window_.noExternalIp; });
    // The controllers' timers carry the design's names: the window finds them among its own.
    hosting_->setParent(this);
    joining_->setParent(this);
    bindControls();
}

WindowPlay::~WindowPlay()
{
    // The controllers hold on to the launcher and the blocker, the blocker to the key grab:
    // they go in that order (a deleted child leaves its parent's list, so nothing goes twice).
    joining_.reset();
    hosting_.reset();
    // The remaining members then go in reverse declaration order: the router ports after the
    // hosting controller that was given them, then the launcher, and the owned key grab last.
    keyBlocker_.reset();
}

void WindowPlay::bindControls()
{
    HostingController* host = hosting_.get();
    JoiningController* join = joining_.get();
    // One handler sends chat lines from hosting, from joining and from the blocker's failures to
    // the chat view.
    auto show = [this](const QString& text) { window_.displaychat(text); };
    connect(host, &HostingController::chatLine, this, show);
    connect(join, &JoiningController::chatLine, this, show);
    // Host is only for a logged-in user; the controllers say when hosting or joining allows it.
    auto hostButton = [this](bool enabled) { window_.cmdHost->setEnabled(enabled && lobby_.isLoggedIn()); };
    connect(host, &HostingController::hostButtonEnabled, this, hostButton);
    connect(join, &JoiningController::hostButtonEnabled, this, hostButton);
    connect(host, &HostingController::folderControlsEnabled, this, [this](bool enabled) {
        window_.mnuSettingsGTA2EXE->setEnabled(enabled);
        window_.txtGTA2folder->setEnabled(enabled);
    });
    connect(host, &HostingController::hostingChanged, this, [this](bool hosting) { window_.hosting = hosting; });
    connect(join, &JoiningController::gameListEnabled, window_.lstGames, &QWidget::setEnabled);
    connect(join, &JoiningController::launched, this, [this] { window_.txtChatMsg->setFocus(); });

    connect(window_.cmdHost, &QPushButton::clicked, this, &WindowPlay::cmdHost_Click);
    connect(window_.lstGames, &QListView::doubleClicked, this, &WindowPlay::lstGames_DblClick);
    // The box follows the blocker whoever ticked it; a click by the user goes to the blocker.
    connect(window_.chkDisable, &QCheckBox::clicked, this, &WindowPlay::chkDisable_Click);
    // setChecked does not emit clicked, so the blocker's own change never loops back into
    // setWanted.
    connect(keyBlocker_.get(), &KeyBlocker::wantedChanged, window_.chkDisable, &QCheckBox::setChecked);
    connect(keyBlocker_.get(), &KeyBlocker::problemChanged, window_.chkDisable, &QWidget::setToolTip);
    connect(keyBlocker_.get(), &KeyBlocker::couldNotBlock, this, show);
    // Where nothing can be blocked (Wayland without Xwayland), the box says why instead of
    // offering a tick that does nothing.
    const QString unavailable = keyBlocker_->unavailable();
    // An empty reason means keys can be blocked, and the box stays enabled.
    if (!unavailable.isEmpty()) {
        window_.chkDisable->setEnabled(false);
        window_.chkDisable->setToolTip(unavailable);
    }
}

void WindowPlay::cmdHost_Click()
{
    hosting_->cmdHost_Click();
}

void WindowPlay::lstGames_DblClick()
{
    const QModelIndex current = window_.lstGames->currentIndex();
    // Nothing to join when no row is current.
    if (!current.isValid())
        return;
    const GameListModel& games = window_.gameList();
    // The current index may sit in any column, so its row is mapped to the name column, which is
    // where the host nick and release roles are read.
    const QModelIndex game = games.index(current.row(), GameListModel::NameColumn);
    joining_->lstGames_DblClick(games.data(game, GameListModel::HostNickRole).toString(),
                                games.data(game, GameListModel::ReleaseRole).toString(), window_.txtNick->text());
}

void WindowPlay::chkDisable_Click()
{
    keyBlocker_->setWanted(window_.chkDisable->isChecked());
}

void WindowPlay::joinFromCommandLine(const QString& address,
                                     std::function<void(bool started, const QStringList& said)> done)
{
    struct Progress {
        bool finished = false;
        QStringList said;
    };
    // The progress is shared by every lambda copy below. `finished` makes `done` run at most once,
    // even if both started and launchFailed fire, or either fires again.
    auto progress = std::make_shared<Progress>();
    auto report = [progress, done](bool started) {
        if (progress->finished)
            return;
        progress->finished = true;
        done(started, progress->said);
    };
    // Lines are collected from the start of the join, so `said` holds everything the joining
    // reported before the outcome.
    connect(joining_.get(), &JoiningController::chatLine, this, [progress](const QString& text) { progress->said << text; });
    connect(launcher_.get(), &Gta2Launcher::started, this, [report] { report(true); });
    connect(joining_.get(), &JoiningController::launchFailed, this, [report] { report(false); });
    // The connections are made before the join starts, so signals emitted during cmdJoin_Click
    // itself are still caught.
    joinAddress(address);
}

void WindowPlay::joinAddress(const QString& address) { joining_->cmdJoin_Click(address); }

void WindowPlay::shutdown()
{
    // The router ports are closed first, then the keys are let go.
    hosting_->closeRouterPorts();
    keyBlocker_->setWanted(false);
}
