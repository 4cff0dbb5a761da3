#pragma once
#include <QString>
#include <optional>

// An address a game can be joined at, as given on the command line: a dotted IPv4 address
// ("192.168.0.10") or a host name ("gta2.example.net"). GTA2 is handed the text as it is, so
// anything else (blanks, control characters, a port, a URL) is refused before it reaches
// GTA2's settings.
std::optional<QString> gameAddressFromText(const QString& text);

// The message for a refused address: what was given and what an address looks like.
QString badGameAddressMessage(const QString& text);
