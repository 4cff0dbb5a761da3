#pragma once
#include "DesktopEntry.h"

#include <QString>
#include <QStringList>
#include <optional>

// The desktop's own viewer for text files, as the user's desktop has it set up: the handler
// `xdg-mime query default text/plain` names, if that .desktop file exists and its program
// can be started here without a terminal.
namespace desktoptextviewer {

// The desktop file id xdg-mime names for text/plain; empty when it names none or cannot be
// asked (not installed, no answer within a few seconds).
QString queryDefaultHandlerId();

// The folders holding .desktop files, most important first ($XDG_DATA_HOME and
// $XDG_DATA_DIRS, each with "applications" added, with the standard defaults).
QStringList applicationFolders();

// The .desktop file with this desktop file id in those folders (an id "a-b.desktop" may also
// be the file a/b.desktop); empty when there is none.
QString findDesktopFile(const QString& id, const QStringList& folders);

// Why this entry cannot open a text file here, or empty when it can.
QString unusableBecause(const DesktopEntry& entry);

// The command that shows `file` in the desktop's text viewer; nothing when none is set up.
std::optional<CommandLine> commandFor(const QString& file);

} // namespace desktoptextviewer
