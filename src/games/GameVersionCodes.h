#pragma once
#include <QString>
#include <QStringView>
#include <optional>

// The one-character GTA2 release codes that travel in game announcements, and the release
// text the game list shows for each. Every copy of the program shares this table, so a code
// may never change meaning: "0" 9.6, "1" 10.3, "2" 10.5, "3" 9.6F.
std::optional<QString> versionTextOfCode(QStringView code);

// What the own game's row shows for the local release code: its release text, or "-" for a
// code no other copy would accept (the demo, an unknown release, not yet detected).
QString ownGameVersionText(QStringView gta2Version);

// A release that can play with others: one of the four codes (not the demo, not an unknown or
// undetected release).
inline bool isPlayableRelease(QStringView gta2Version) { return versionTextOfCode(gta2Version).has_value(); }
