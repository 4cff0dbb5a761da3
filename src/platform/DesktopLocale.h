#pragma once
#include <QString>

// What a desktop without a registry says about the user, for the first-run defaults of the
// settings: where the user is and which web proxy to use.

// The two-letter ISO 3166 territory of the user's locale ("US"), empty when it names none.
// LC_ALL, LC_MESSAGES and LANG are asked in that order, as programs on the desktop do; when
// none is set the system locale decides.
QString desktopTerritoryCode();

// The territory in a POSIX locale name: "de_DE.UTF-8" gives "DE", "sr_RS@latin" gives "RS";
// "C", "POSIX" and a bare language ("en") give nothing.
QString territoryCodeOfLocaleName(const QString& localeName);

// The web proxy of the environment (http_proxy, else HTTP_PROXY), empty when neither is set.
QString desktopHttpProxy();
