#pragma once
#include "Gta2Install.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the program tells a user who has not shown it GTA2 yet, and where it looks first.
// The window passes in the captions of its own controls, so the advice names them as the user
// sees them.

// A caption without its access-key marks: "&Tools" reads "Tools", "Fish && Chips" reads
// "Fish & Chips".
QString plainCaption(const QString& caption);

// "Tools > GTA2 folder" (as the help text writes menu items) from the captions of a menu and one of its items.
QString menuPath(const QString& menuCaption, const QString& itemCaption);

// The two chat lines for a start without a known GTA2 folder: choose it with the menu item,
// then connect. Empty when the folder is known.
QStringList firstStartAdvice(const Gta2Install& install, const QString& folderMenuPath, const QString& connectCaption);

// After the folder picker was cancelled: the line that says Connect still needs the folder,
// unless the folder kept holds a release that can play online.
std::optional<QString> folderNeededNote(const Gta2Install& afterCancel, const QString& folderMenuPath);

// Where the folder picker opens: the current GTA2 folder when it exists; otherwise where GTA2
// is usually installed: on Windows the Program Files folder, elsewhere drive_c/Program Files
// of the Wine prefix ($WINEPREFIX, else ~/.wine); homeFolder when that does not exist.
// Never the root of the file system.
QString gta2PickerStartFolder(const QString& currentFolder, const QString& homeFolder);
