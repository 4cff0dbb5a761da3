/*
 * Locates gta2.exe in a folder, reads its release from the executable's version resource, and runs
 * the folder picker until a usable release is found or the user cancels. detectGta2Version and
 * gta2ExecutableExists both call locateGta2Executable first, so gta2ExePath always follows the
 * current gta2Folder. browseForGta2Folder edits the caller's Gta2Install during each try. It puts
 * back a snapshot whenever a pick is refused, cancelled or unreadable. findGta2ManagerExe and
 * nativeGta2FolderIfInstalled are independent probes of a folder's files.
 */
#include "Gta2Install.h"

#include "Gta2Release.h"
#include "PeVersionReader.h"
#include "common/AppError.h"
#include "platform/Dialogs.h"
#include "platform/WindowsPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

const QString kProgramName = QStringLiteral("Skelmar");
const QString kPickerTitle = QStringLiteral("Where did you stash GTA2?");
const QString kManagerShortName = QStringLiteral("GTA2MA~1.EXE");
const QString kManagerLongName = QStringLiteral("GTA2 Manager.exe");
// Error number carried by the AppError raised when the executable is there but cannot be read.
constexpr qint32 kFileAccessError = 75;

bool endsWithSeparator(const QString& path)
{
#ifdef Q_OS_WIN
    return path.endsWith(u'\\') || path.endsWith(u'/');
#else
    return path.endsWith(u'/');
#endif
}

QString missingExecutableText(const QString& folder)
{
    return QStringLiteral("There is no gta2.exe in %1.\n\nChoose the folder GTA2 is installed in: the one that holds "
                          "gta2.exe (usually %2 under Program Files).")
        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(QStringLiteral("Rockstar Games/GTA2")));
}

QString versionlessExecutableText(const QString& folder)
{
    return QStringLiteral("The gta2.exe in %1 carries no version information, so it is no GTA2 that Skelmar knows."
                          "\n\nChoose the folder of an installed GTA2 of release 9.6, 9.6F, 10.3 or 10.5.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace

void locateGta2Executable(Gta2Install& install)
{
    // gta2Folder usually ends in a separator already, so this may double it; the path still
    // resolves.
    install.gta2ExeDir = install.gta2Folder + QDir::separator();
#ifdef Q_OS_WIN
    install.gta2ExePath = install.gta2ExeDir + install.gta2ExeName;
#else
    // A game copied from a Windows disk may spell its executable GTA2.EXE or Gta2.exe.
    install.gta2ExePath = install.gta2ExeDir + entryNameIgnoringCase(install.gta2ExeDir, install.gta2ExeName);
#endif
}

bool gta2ExecutableExists(Gta2Install& install)
{
    locateGta2Executable(install);
    // The emptiness check comes after locating because an empty folder still yields a path made of
    // a separator and the file name.
    return !install.gta2Folder.isEmpty() && QFileInfo(install.gta2ExePath).isFile();
}

void detectGta2Version(Gta2Install& install)
{
    locateGta2Executable(install);

    QString ioError;
    // An I/O problem comes back in ioError, apart from a missing version: the first raises, the
    // second returns with the version fields left as they were.
    const auto version = pe::readFileVersion(install.gta2ExePath, &ioError);
    if (!ioError.isEmpty())
        throw AppError(kFileAccessError, executableName() + QStringLiteral(".detectGta2Version"),
                       ioError + QStringLiteral(". Check that your user account may read this file."));
    if (!version)
        return;

    const QString text = gta2VersionText(*version);
    // The file size goes to gta2ReleaseFor along with the version text; versionLabel is replaced
    // only when the release names a label, so otherwise the previous label stays.
    const Gta2Release release = gta2ReleaseFor(text, QFileInfo(install.gta2ExePath).size());
    install.gta2VersionText = text;
    install.gta2Version = release.code;
    if (!release.label.isEmpty())
        install.versionLabel = release.label;
}

FolderChoice browseForGta2Folder(Gta2Install& install, Dialogs& dialogs, QWidget* owner, const QString& startFolder)
{
    // A choice that is not kept must not leave the label or version text of the folder that
    // was turned down next to the folder that is still in use.
    const Gta2Install before = install;
    // Restoring brings back the whole snapshot but clears gta2Version, so a cancel leaves the
    // release undetermined until the next detection.
    const auto restore = [&] {
        install = before;
        install.gta2Version.clear();
    };

    QString openAt = startFolder;
    for (;;) {
        // Cleared each round so the checks below see only what this pick detected, never the
        // release of the folder tried before.
        install.gta2Version.clear();
        const auto picked = dialogs.pickFolder(owner, kPickerTitle, openAt);
        if (!picked) {
            restore();
            return FolderChoice::Cancelled;
        }
        QString folder = *picked;
        // Anything from an embedded NUL onward is cut off, keeping only the path before it.
        if (const qsizetype nul = folder.indexOf(QChar(0)); nul >= 0)
            folder.truncate(nul);
        // chosen is the folder without the separator added below; it is what the messages quote
        // and where the picker reopens.
        const QString chosen = folder;
        // An empty pick skips detection; gta2Version stays empty and folder is empty, so no
        // message is shown and the picker simply reopens.
        if (!folder.isEmpty()) {
            if (!endsWithSeparator(folder))
                folder += QDir::separator();
            install.gta2Folder = folder;
            try {
                detectGta2Version(install);
            } catch (...) {
                // Restored before rethrowing so the caller's AppError handler finds the previous
                // folder still in place.
                restore();
                throw;
            }
        }

        // "demo" and "-" are refused with a message; any other non-empty code ends the loop,
        // keeping the new folder set above.
        if (install.gta2Version == u"demo") {
            dialogs.message(owner, QStringLiteral("Nice try but the demo doesn't support multiplayer"), kProgramName);
        } else if (install.gta2Version == u"-") {
            dialogs.message(owner, QStringLiteral("Version ") + install.gta2VersionText + QStringLiteral(" is not a known GTA2 executable"),
                            kProgramName);
        } else if (!install.gta2Version.isEmpty()) {
            return FolderChoice::Chosen;
        } else if (!folder.isEmpty()) {
            // Reopening the picker without a word left users guessing what was wrong.
            dialogs.message(owner, QFileInfo(install.gta2ExePath).isFile() ? versionlessExecutableText(chosen)
                                                                           : missingExecutableText(chosen),
                            kProgramName);
        }
        if (!chosen.isEmpty())
            openAt = chosen;
        // Each refused pick is undone before the next round, so the install never holds a refused
        // folder while the picker is open.
        restore();
    }
}

QString findGta2ManagerExe(const QString& gta2Folder)
{
    if (gta2Folder.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    // On Windows the short name is tried by a direct file check first, which avoids the directory
    // scan when it exists.
    const QString shortPath = gta2Folder + u'\\' + kManagerShortName;
    if (QFileInfo(shortPath).isFile())
        return shortPath;
#endif
    const QDir folder(gta2Folder);
    QString shortFound;
    // The scan includes hidden and system files; a long-name match returns at once, and the first
    // short-name match is kept as the fallback.
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        if (name.compare(kManagerLongName, Qt::CaseInsensitive) == 0)
            return QDir::toNativeSeparators(folder.filePath(name));
        if (shortFound.isEmpty() && name.compare(kManagerShortName, Qt::CaseInsensitive) == 0)
            shortFound = QDir::toNativeSeparators(folder.filePath(name));
    }
    return shortFound;
}

QString nativeGta2FolderIfInstalled(const QString& windowsFolder)
{
    // windowsFolder must end in a backslash because the file name is appended directly, as with
    // each entry of kDefaultFolders.
    const QString exe = nativePathForWindowsPath(windowsFolder + QStringLiteral("gta2.exe"));
    return QFileInfo(exe).isFile() ? nativePathForWindowsPath(windowsFolder) : QString();
}
