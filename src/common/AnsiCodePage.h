#pragma once
#include <QByteArray>
#include <QString>

// Text crosses to the registry, GTA2 and the lobby as characters of the system's ANSI code page:
// on Windows the one the system uses (GetACP), off Windows Windows-1252, so stored files and GTA2
// (under Wine) see the same bytes as on a Western Windows machine. A character the code page
// lacks becomes "?".
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
