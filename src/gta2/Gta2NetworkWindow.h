#pragma once
#include "platform/ForeignWindows.h"

#include <QStringList>

// GTA2's network window is known by its title alone, in each of the languages GTA2 ships in.
// The order is the order in which they are looked for.
const QStringList& gta2NetworkWindowTitles();

// The first top-level window carrying one of those titles exactly, or 0.
ForeignWindows::Id findGta2NetworkWindow(ForeignWindows& windows);
