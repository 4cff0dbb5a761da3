#pragma once
#include <QString>

// The file a GTA2 voice recording is played from: the GTA2 folder followed by a path relative
// to it that begins with a backslash ("\data\Audio\vocals\laugh1.wav").
// On Windows the two are simply joined (a doubled backslash is harmless there). Elsewhere the
// backslashes become "/" and every part below the folder is matched against the disk ignoring
// case, because the game's files under Wine come in whatever case the installer chose; a part
// that is not there is kept as written. An empty folder leaves the relative path on its own,
// rooted as it is on Windows.
QString alertSoundPath(const QString& gta2Folder, const QString& relativePath);
