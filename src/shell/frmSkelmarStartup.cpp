// Start-up: everything the window does when it loads, in order.
#include "frmSkelmar.h"

#include "WindowPlay.h"
#include "games/GameAddress.h"
#include "gta2/Gta2FolderGuide.h"

#include "AppIcon.h"
#include "BuildInfo.h"
#include "desktop/TrayAlerts.h"
#include "discovery/AddressTable.h"
#include "lobby/ChatInput.h"
#include "platform/Dialogs.h"
#include "settings/CountryTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kSettingsKey = QStringLiteral("SOFTWARE\\Skelmar");
const QString kGta2NetworkKey = QStringLiteral("software\\dma design ltd\\gta2\\network");
const QString kAppPathsKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\gta2.exe");
const char* const kDefaultFolders[] = {"c:\\program files\\rockstar games\\gta2\\", "c:\\program files\\gta2\\"};

} // namespace

void frmSkelmar::Form_Load(const QString& commandLine)
{
    // Start-up reports in the chat view only: there is no lobby to tell yet.
    trapped(QStringLiteral("Error during startup:"), [&] { runStartupSteps(commandLine); }, ErrorWording::Description,
            ErrorReach::ChatOnly);
    if (!ended_ && !joiningFromCommandLine_)
        show();
}

void frmSkelmar::runStartupSteps(const QString& commandLine)
{
    for (const QString& name : countryNames())
        cboCountry->addItem(name);

    picTrayIcon->setPixmap(windowIcon().pixmap(32));

    if (const std::optional<AppError> failure = detectAddresses())
        services_.dialogs.message(
            this,
            failure->description() +
                QStringLiteral("\n\nThis PC has more than six IPv4 addresses; Skelmar looked only at the first six "
                               "to decide whether it can be reached from the internet."),
            QStringLiteral("Skelmar"));

    setWindowTitle(QStringLiteral("Skelmar v%1.%2").arg(SKELMAR_VERSION_MAJOR).arg(SKELMAR_VERSION_MINOR));
    trayAlerts_->setToolTip(windowTitle());

    noExternalIp = !anyExternal(addressTable());
    if (noExternalIp)
        displaychat(QStringLiteral("No external IP addresses were found on this PC.  Press F1 for help."));

    gta2.gta2Folder = findGta2Folder();
    txtGTA2folder->setText(gta2.gta2Folder);
    txtNick->setText(nickFromPlayerName());
    showStoreNotices();

    gta2.gta2ExeName = QStringLiteral("gta2.exe");
    gta2.gta2ExeDir = gta2.gta2Folder;
    gta2.gta2ExePath = gta2.gta2ExeDir + gta2.gta2ExeName;
    detectGta2VersionReported();

    if (!commandLine.trimmed().isEmpty()) {
        joinFromCommandLine(commandLine);
        return;
    }
    for (const QString& line : firstStartAdvice(gta2, gta2FolderMenuPath(), cmdConnect->text()))
        displaychat(line);
}

// The program was started to join the game at an address: GTA2 is started for it without the
// lobby, and the program ends once GTA2 is on its way (or could not be started).
void frmSkelmar::joinFromCommandLine(const QString& commandLine)
{
    const std::optional<QString> address = gameAddressFromText(commandLine);
    if (!address) {
        // Nothing is written for an address GTA2 could not use.
        services_.dialogs.message(this, badGameAddressMessage(commandLine), QStringLiteral("Skelmar"),
                                  Dialogs::Icon::Warning);
        exitStatus = 2;
        shutdown();
        return;
    }
    joiningFromCommandLine_ = true;
    play_->joinFromCommandLine(*address, [this](bool started, const QStringList& said) {
        if (!started) {
            // Set first: an end asked for while the box is open (a logout) still reports the failure.
            exitStatus = 1;
            // The window is not shown: what went wrong goes where the user looks.
            services_.dialogs.message(this, said.join(u'\n'), QStringLiteral("Skelmar"), Dialogs::Icon::Warning);
        }
        shutdown();
    });
}

QString frmSkelmar::findGta2Folder()
{
    registry.setClassKey(hkey::LocalMachine);
    registry.setSectionKey(kSettingsKey);
    registry.setValueKey(QStringLiteral("GTA2folder"));
    const Variant stored = registry.Value();
    if (stored.length() > 0)
        return stored.toText();

    for (const char* folder : kDefaultFolders) {
        const QString installed = nativeGta2FolderIfInstalled(QLatin1String(folder));
        if (!installed.isEmpty())
            return installed;
    }

    registry.setSectionKey(kAppPathsKey);
    const Variant appPath = registry.Value();
    if (appPath.length() > 1)
        return appPath.toText();
    return QString();
}

QString frmSkelmar::nickFromPlayerName()
{
    registry.setClassKey(hkey::LocalMachine);
    registry.setSectionKey(kGta2NetworkKey);
    registry.setValueKey(QStringLiteral("PlayerName"));
    const Variant name = registry.Value();
    if (name.length() == 0)
        return QStringLiteral("GTA2Guy");
    QString nick;
    for (QChar c : name.toText())
        if (c.unicode() != 8 && nickKeyAccepted(c.unicode()))
            nick += c;
    return nick;
}

void frmSkelmar::showStoreNotices()
{
    for (const QString& notice : RegistryStore::shared().takeNotices())
        displaychat(notice);
}
