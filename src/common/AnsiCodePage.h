#pragma once
#include <QByteArray>
#include <QString>

// Text crosses to the registry, GTA2 and the lobby as single-byte characters of the system's
// ANSI code page. Off Windows that code page is Windows-1252, so stored files and GTA2 (under
// Wine) see the same bytes as on a Western Windows machine. A character the code page lacks
// becomes "?", as the Windows conversion does.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
