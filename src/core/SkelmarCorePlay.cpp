// Playing: hosting, joining a listed game or an address, the key blocker and the router's
// ports, with GTA2's installation behind them.
#include "SkelmarCore.h"

#include "desktop/KeyBlocker.h"
#include "games/GameListModel.h"
#include "gta2/Gta2Installation.h"
#include "gta2/Gta2Launcher.h"
#include "lobby/LobbySession.h"
#include "platform/KeyGrab.h"
#include "play/HostingController.h"
#include "play/JoiningController.h"
#include "play/RouterPorts.h"
#include "settings/CountryTable.h"
#include "settings/Settings.h"

// Builds the play objects in dependency order: the launcher and key blocker come before the
// controllers that keep references to them, and routerPorts before setRouterPorts. It needs
// session_, games_ and gta2_ to exist already, since they are dereferenced here.
void SkelmarCore::wirePlay()
{
    KeyGrab* keyGrab = services_.keyGrab;
    // With no KeyGrab supplied, the core creates the native one and owns it in ownKeyGrab_, so it
    // lives as long as the KeyBlocker that holds a reference to it.
    if (!keyGrab) {
        ownKeyGrab_ = createNativeKeyGrab();
        keyGrab = ownKeyGrab_.get();
    }
    // A missing launch setup falls back to a default-constructed Gta2LaunchSetup.
    launcher_ = std::make_unique<Gta2Launcher>(services_.store, services_.configuration,
                                             services_.gta2Launch.value_or(Gta2LaunchSetup()));
    keyBlocker_ = std::make_unique<KeyBlocker>(*keyGrab, [this] {
        // Read each time the blocker would tick the box; only a check state of exactly 1 counts,
        // so a greyed 2 never ticks it.
        return settings_.check(Settings::Check::DisableKeys) == 1;
    });
    hosting_ = std::make_unique<HostingController>(
        *session_, *games_, services_.windows, *launcher_, *keyBlocker_, *gta2_, [this] {
            // An index outside the table gives an empty country name, for example -1 when no
            // country is chosen.
            const int country = settings_.countryIndex();
            const QStringList& names = countryNames();
            return HostIdentity{settings_.countryCode(),
                                country >= 0 && country < names.size() ? names.at(country) : QString(), behindRouter_};
        });
    RouterPorts::MapperFactory mappers = services_.portMappers;
    // Without supplied mappers, every RouterPorts request uses the system port mapper.
    if (!mappers)
        mappers = &createSystemPortMapper;
    // The setting is read on each use, so a change in the settings applies to the next hosted
    // game.
    routerPorts_ = std::make_unique<RouterPorts>(std::move(mappers), [this] { return settings_.openRouterPorts(); });
    hosting_->setRouterPorts(routerPorts_.get());
    joining_ = std::make_unique<JoiningController>(*session_, services_.windows, *launcher_, *keyBlocker_, *gta2_,
                                                   [this] { return behindRouter_; });
    // The controllers' timers carry the design's names: they are found among the core's children.
    hosting_->setParent(this);
    joining_->setParent(this);

    // One handler sends both controllers' chat lines and the key blocker's failures to the chat
    // view.
    const auto show = [this](const QString& text) { say(text); };
    connect(hosting_.get(), &HostingController::chatLine, this, show);
    connect(joining_.get(), &JoiningController::chatLine, this, show);
    connect(keyBlocker_.get(), &KeyBlocker::couldNotBlock, this, show);
    // Host is only for a logged-in user; the controllers say when hosting or joining allows it.
    const auto hostButton = [this](bool enabled) { emit hostEnabled(enabled && session_->isLoggedIn()); };
    // Both controllers share this handler, so whichever reports last decides the button's state.
    connect(hosting_.get(), &HostingController::hostButtonEnabled, this, hostButton);
    connect(joining_.get(), &JoiningController::hostButtonEnabled, this, hostButton);
    connect(hosting_.get(), &HostingController::folderControlsEnabled, this, &SkelmarCore::folderControlsEnabled);
}

void SkelmarCore::host() { hosting_->cmdHost_Click(); }

void SkelmarCore::joinListedGame(int row)
{
    // A row outside the list, such as one taken from a list that has since shrunk, is ignored.
    if (row < 0 || row >= games_->rowCount())
        return;
    // The host's nick and release are both read through the row's name-column index.
    const QModelIndex game = games_->index(row, GameListModel::NameColumn);
    joining_->lstGames_DblClick(games_->data(game, GameListModel::HostNickRole).toString(),
                                games_->data(game, GameListModel::ReleaseRole).toString(), nick_);
}

void SkelmarCore::joinAddress(const QString& address) { joining_->cmdJoin_Click(address); }

// Unticking also lets the grab go and clears the blocker's problem text.
void SkelmarCore::setKeysBlocked(bool blocked) { keyBlocker_->setWanted(blocked); }
