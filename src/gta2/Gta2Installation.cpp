/*
 * Keeps the program's Gta2Install and ties the free functions of Gta2Install and Gta2FolderGuide
 * to the registry, the dialogs and the window's signals. findFolder runs at start-up. setFolder,
 * chooseFolder and detectRelease change the install and announce it through folderChanged and
 * releaseLabelChanged. ensureGameForHosting and ensureGameExecutable call them on demand before
 * hosting or joining. Steps that may raise AppError run through trapped, which hands them to the
 * installed ErrorTrap or runs them directly. writeNetworkSettings writes GTA2's network values and
 * stores the folder only when its release is known.
 */
#include "Gta2Installation.h"

#include "Gta2FolderGuide.h"
#include "Gta2NetworkValues.h"
#include "Gta2Release.h"
#include "common/AppError.h"
#include "platform/ForeignWindows.h"
#include "platform/ProgramRunner.h"

#include <QDir>

namespace {
const QString kSettingsKey = QStringLiteral("SOFTWARE\\Skelmar");
const QString kGta2NetworkKey = QStringLiteral("software\\dma design ltd\\gta2\\network");
const QString kAppPathsKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\gta2.exe");
const char* const kDefaultFolders[] = {"c:\\program files\\rockstar games\\gta2\\", "c:\\program files\\gta2\\"};
const QString kDefaultPlayerName = QStringLiteral("GTA2Guy");

} // namespace

Gta2Installation::Gta2Installation(RegistryStore& store, Dialogs& dialogs, QObject* parent)
    : QObject(parent), registry_(store), dialogs_(dialogs)
{
}

// Without a trap the step runs directly, any AppError escapes to the caller, and the result is
// always true.
bool Gta2Installation::trapped(const QString& whatFailed, const std::function<void()>& step)
{
    if (trap_)
        return trap_(whatFailed, step);
    step();
    return true;
}

void Gta2Installation::findFolder()
{
    QString found;
    // The registry object keeps its class, section and value key between calls, so each reader
    // sets the keys it depends on first.
    registry_.setClassKey(hkey::LocalMachine);
    registry_.setSectionKey(kSettingsKey);
    registry_.setValueKey(QStringLiteral("GTA2folder"));
    const Variant stored = registry_.Value();
    // A stored folder wins even if it no longer holds gta2.exe; only when nothing is stored are
    // the default folders probed in order, then the App Paths entry.
    if (stored.length() > 0) {
        found = stored.toText();
    } else {
        for (const char* folder : kDefaultFolders) {
            found = nativeGta2FolderIfInstalled(QLatin1String(folder));
            if (!found.isEmpty())
                break;
        }
        if (found.isEmpty()) {
            registry_.setSectionKey(kAppPathsKey);
            const Variant appPath = registry_.Value();
            // Here more than one character is needed, while the stored folder above is taken at
            // any non-zero length.
            if (appPath.length() > 1)
                found = appPath.toText();
        }
    }
    install_.gta2Folder = found;
    // Only the executable's paths are worked out here; the release is not read, so no label is
    // emitted until detectRelease.
    locateGta2Executable(install_);
    emit folderChanged(install_.gta2Folder);
}

QString Gta2Installation::storedPlayerName()
{
    registry_.setClassKey(hkey::LocalMachine);
    registry_.setSectionKey(kGta2NetworkKey);
    registry_.setValueKey(QStringLiteral("PlayerName"));
    const Variant name = registry_.Value();
    // An empty stored name falls back to the default nick.
    return name.length() == 0 ? kDefaultPlayerName : name.toText();
}

void Gta2Installation::setFolder(const QString& folder)
{
    // An unchanged folder returns early so folderChanged is not emitted for nothing.
    if (folder == install_.gta2Folder)
        return;
    install_.gta2Folder = folder;
    emit folderChanged(folder);
}

void Gta2Installation::detectRelease()
{
    // The label is emitted even when detection failed, showing whatever versionLabel still holds.
    trapped(QStringLiteral("Error determining GTA2 version number: "), [this] { detectGta2Version(install_); });
    emit releaseLabelChanged(install_.versionLabel);
}

void Gta2Installation::chooseFolder()
{
    try {
        const QString startFolder = gta2PickerStartFolder(install_.gta2Folder, QDir::homePath());
        if (::browseForGta2Folder(install_, dialogs_, dialogOwner_, startFolder) == FolderChoice::Cancelled) {
            // Only a cancel can produce a note, and only when the kept folder cannot play online.
            if (const std::optional<QString> note = folderNeededNote(install_, folderMenuPath_))
                emit chatLine(*note);
        }
    } catch (const AppError& e) {
        // browseForGta2Folder has already restored the previous folder; the failure goes to the
        // chat view as two lines and to the error report as one.
        emit chatLine(QStringLiteral("Error reading folder"));
        emit chatLine(e.description());
        emit errorReport(QStringLiteral("Error reading folder: ") + e.description());
    }
    // Both signals are emitted on every path, including after an error, so the window always shows
    // the install as it now is.
    emit releaseLabelChanged(install_.versionLabel);
    emit folderChanged(install_.gta2Folder);
}

QString Gta2Installation::openManager(ForeignWindows& windows, ProgramRunner& runner) const
{
    // A running Manager is brought to the front instead of starting a second copy; the empty
    // result means there is nothing to say.
    if (const ForeignWindows::Id running = windows.find(QStringLiteral("GTA2 Manager"), true)) {
        windows.bringToFront(running);
        return QString();
    }
    const QString manager = findGta2ManagerExe(install_.gta2Folder);
    if (manager.isEmpty())
        return QStringLiteral("Error launching GTA2 Manager");
    const QString failure = runner.start(manager, {}, install_.gta2Folder);
    return failure.isEmpty() ? QString() : QStringLiteral("Error launching GTA2 Manager: ") + failure;
}

bool Gta2Installation::executableExists() { return gta2ExecutableExists(install_); }

bool Gta2Installation::ensureGameForHosting()
{
    // The release is checked first and the picker offered once; only a usable release goes on to
    // the executable check, which may open the picker a second time.
    detectRelease();
    if (!canPlayOnline(install_.gta2Version))
        chooseFolder();
    if (!canPlayOnline(install_.gta2Version))
        return false;
    if (!executableExists())
        chooseFolder();
    return executableExists();
}

bool Gta2Installation::ensureGameExecutable()
{
    if (!executableExists())
        chooseFolder();
    return executableExists();
}

void Gta2Installation::forgetHostAddress() { forgetGta2HostAddress(registry_); }

void Gta2Installation::writeNetworkSettings(const QString& joinAddress)
{
    // Stored before the write so writeAtEnd reuses the same address and the deferred step reads it
    // from the member.
    hostAddress_ = joinAddress;
    trapped(QStringLiteral("Error writing to registry: "), [this] {
        // The name is asked for at each write; no callback or an empty name falls back to
        // "GTA2Guy".
        const QString player = playerName_ ? playerName_() : QString();
        writeGta2NetworkValues(registry_, hostAddress_, player.isEmpty() ? kDefaultPlayerName : player);

        registry_.setClassKey(hkey::LocalMachine);
        registry_.setSectionKey(kSettingsKey);
        registry_.setValueKey(QStringLiteral("GTA2folder"));
        registry_.setValueType(regtype::Sz);
        // The folder is stored only when its release was detected and is not "-"; detectRelease
        // also emits the label and runs inside its own trapped call.
        if (!install_.gta2Folder.isEmpty()) {
            detectRelease();
            if (install_.gta2Version != QLatin1String("-") && !install_.gta2Version.isEmpty())
                registry_.setValue(install_.gta2Folder);
        }
    });
}
