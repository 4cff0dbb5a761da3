#pragma once
#include <QString>

// The user's country as it travels to other players: the hexadecimal position in
// countryNames() ("E1"), "-" for a nation the table does not know, "FFFF" after saving with no
// country chosen, "FFFFFFFF" after loading a stored -1. Starts empty; the settings dialog's
// load and OK set it, and hosting may clear it.
QString& countryCode();
