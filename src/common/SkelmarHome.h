#pragma once
#include <QString>

// The folder that holds everything per user: the registry store, the single-instance lock and
// skelmar.ini. $SKELMAR_HOME when set, else the per-user configuration folder. Created on
// first use.
QString skelmarHome();
