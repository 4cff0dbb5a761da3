#pragma once
#include <QString>

// Windows paths (from the registry or built into the program) on a system where they do not
// exist as written. Off Windows the game lives in a Wine prefix, whose file system is case
// sensitive while the paths it is known by are not.

// The native path for a Windows path such as "c:\program files\rockstar games\gta2\".
// On Windows: the path unchanged. Elsewhere: a path with a drive letter is placed in the Wine
// prefix ($WINEPREFIX, else ~/.wine; drive C is drive_c, other drives dosdevices/x:) and each
// component is matched against the disk ignoring case, as Windows would; a component that is
// not found is kept as written. A trailing separator is kept. A path without a drive letter
// is returned unchanged.
QString nativePathForWindowsPath(const QString& winPath);

// The name of the entry in dir that matches name ignoring case (the exact spelling first);
// name itself when none does or dir cannot be listed.
QString entryNameIgnoringCase(const QString& dir, const QString& name);
