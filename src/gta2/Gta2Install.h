#pragma once
#include <QString>

class Dialogs;
class QWidget;

// What is known of the GTA2 installation: where it is and which release it is. Gta2Installation
// owns one of these; the functions below work on it and leave showing the results to others
// (the folder box shows gta2Folder, the release label versionLabel).
struct Gta2Install {
    QString gta2Folder;                              // ends in a separator after a browse
    QString gta2ExeName = QStringLiteral("gta2.exe");
    QString gta2ExeDir;                              // gta2Folder + separator (a doubled one is harmless)
    QString gta2ExePath;                             // gta2ExeDir + the executable's name
    QString gta2VersionText;                         // "major.minor.build.private"
    QString gta2Version;                             // release code: "0" "1" "2" "3" "demo" "-", empty if unknown yet
    QString versionLabel;                            // what lblGTA2ver shows: "9.6" "9.6F" "10.3" "10.5" "8,9"
};

// Works out gta2ExeDir and gta2ExePath from gta2Folder: the one place that knows where the
// executable of a folder is. Off Windows its name is matched ignoring case, as the game's own
// file system would.
void locateGta2Executable(Gta2Install& install);
// locateGta2Executable, then whether a gta2.exe is there (never for an empty folder).
bool gta2ExecutableExists(Gta2Install& install);

// Recomputes gta2ExeDir and gta2ExePath from gta2Folder and reads the release from the
// executable's version resource. A missing executable or one without version information
// changes nothing else. Off Windows the executable's name is matched ignoring case, as the
// game's own file system would. Raises AppError when the executable is there but cannot be
// read; the caller reports "Error determining GTA2 version number: " + the description.
void detectGta2Version(Gta2Install& install);

// How a browse for the GTA2 folder ended.
enum class FolderChoice { Chosen, Cancelled };

// Lets the user pick the GTA2 folder until one holds a usable release or the user cancels.
// The picker opens at startFolder first and, after a refused folder, at that folder. A demo,
// an unknown release, a folder without gta2.exe and a gta2.exe without version information
// are each explained in a message box and the picker opens again. On a supported release the new
// folder (with a trailing separator) is kept; on cancel the previous folder, version text and
// label come back and gta2Version stays empty until the next detectGta2Version.
// Afterwards the caller sets txtGTA2folder to gta2Folder and lblGTA2ver to versionLabel.
// Raises AppError (with the previous folder restored) when a chosen executable cannot be
// read; the caller reports "Error reading folder" and the description.
FolderChoice browseForGta2Folder(Gta2Install& install, Dialogs& dialogs, QWidget* owner,
                                 const QString& startFolder);

// The GTA2 Manager executable in gta2Folder, empty when there is none. On Windows the short
// name GTA2MA~1.EXE is tried first; the long name "GTA2 Manager.exe" (and, off Windows, the
// short name) is looked for ignoring case, since short names may not exist on the disk.
QString findGta2ManagerExe(const QString& gta2Folder);

// For the fixed install folders tried at start-up (such as "c:\program files\gta2\"): the
// native folder when it holds gta2.exe, else empty.
QString nativeGta2FolderIfInstalled(const QString& windowsFolder);
