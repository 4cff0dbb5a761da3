// Start-up: what the program does before the user does anything, and the join of an address
// from the command line, which ends the program once GTA2 is on its way.
#include "SkelmarCore.h"

#include "BuildInfo.h"
#include "desktop/TrayAlerts.h"
#include "discovery/AddressTable.h"
#include "games/GameAddress.h"
#include "gta2/Gta2FolderGuide.h"
#include "gta2/Gta2Installation.h"
#include "gta2/Gta2Launcher.h"
#include "lobby/ChatInput.h"
#include "platform/Dialogs.h"
#include "play/JoiningController.h"
#include "settings/RegistryStore.h"

void SkelmarCore::setControlCaptions(const QString& folderMenuPath, const QString& connectCaption)
{
    gta2_->setFolderMenuPath(folderMenuPath);
    connectCaption_ = connectCaption;
}

QString SkelmarCore::title() const
{
    return QStringLiteral("Skelmar v%1.%2").arg(SKELMAR_VERSION_MAJOR).arg(SKELMAR_VERSION_MINOR);
}

void SkelmarCore::start(const QString& commandLine)
{
    // Start-up reports in the chat view only: there is no lobby to tell yet.
    trapped(QStringLiteral("Error during startup:"), [&] { runStartupSteps(commandLine); }, ErrorWording::Description,
            ErrorReach::ChatOnly);
}

void SkelmarCore::runStartupSteps(const QString& commandLine)
{
    AddressTable addresses;
    if (const std::optional<AppError> failure = detectLocalAddresses(addresses))
        services_.dialogs.message(
            dialogOwner_,
            failure->description() +
                QStringLiteral("\n\nThis PC has more than six IPv4 addresses; Skelmar looked only at the first six "
                               "to decide whether it can be reached from the internet."),
            QStringLiteral("Skelmar"));
    alerts_->setToolTip(title());

    behindRouter_ = !anyExternal(addresses);
    if (behindRouter_)
        say(QStringLiteral("No external IP addresses were found on this PC.  Press F1 for help."));

    gta2_->findFolder();
    setNick(nickFromStoredPlayerName());
    for (const QString& notice : services_.store.takeNotices())
        say(notice);
    gta2_->detectRelease();

    if (!commandLine.trimmed().isEmpty()) {
        joinFromCommandLine(commandLine);
        return;
    }
    for (const QString& line : firstStartAdvice(gta2_->install(), gta2_->folderMenuPath(), connectCaption_))
        say(line);
}

QString SkelmarCore::nickFromStoredPlayerName()
{
    // What GTA2 stored may hold characters a nick cannot.
    QString nick;
    for (QChar c : gta2_->storedPlayerName())
        if (c.unicode() != 8 && nickKeyAccepted(c.unicode()))
            nick += c;
    return nick;
}

// The program was started to join the game at an address: GTA2 is started for it without the
// lobby, and the program ends once GTA2 is on its way (or could not be started).
void SkelmarCore::joinFromCommandLine(const QString& commandLine)
{
    const std::optional<QString> address = gameAddressFromText(commandLine);
    if (!address) {
        // Nothing is written for an address GTA2 could not use.
        services_.dialogs.message(dialogOwner_, badGameAddressMessage(commandLine), QStringLiteral("Skelmar"),
                                  Dialogs::Icon::Warning);
        exitStatus_ = 2;
        emit endRequested();
        return;
    }
    joiningFromCommandLine_ = true;
    struct Progress {
        bool finished = false;
        QStringList said;
    };
    auto progress = std::make_shared<Progress>();
    auto report = [this, progress](bool started) {
        if (progress->finished)
            return;
        progress->finished = true;
        if (!started) {
            // Set first: an end asked for while the box is open (a logout) still reports the failure.
            exitStatus_ = 1;
            // The window is not shown: what went wrong goes where the user looks.
            services_.dialogs.message(dialogOwner_, progress->said.join(u'\n'), QStringLiteral("Skelmar"),
                                      Dialogs::Icon::Warning);
        }
        emit endRequested();
    };
    connect(joining_.get(), &JoiningController::chatLine, this, [progress](const QString& text) { progress->said << text; });
    connect(launcher_.get(), &Gta2Launcher::started, this, [report] { report(true); });
    connect(joining_.get(), &JoiningController::launchFailed, this, [report] { report(false); });
    joinAddress(*address);
}
