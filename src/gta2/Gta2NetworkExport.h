#pragma once
#include "settings/RegistryStore.h"

#include <QByteArray>
#include <QString>

// GTA2's network key as the program's store holds it, as a REGEDIT4 file for another
// registry (Wine's) to import. Values the program removes before hosting (the stored
// address) are written as deletions when the store no longer has them, so the other
// registry loses them too; GTA2 would otherwise open on the address of an earlier game.
// False when the store cannot be read; `why` then says what failed.
bool exportGta2NetworkKey(RegistryStore& store, QByteArray& file, QString& why);
