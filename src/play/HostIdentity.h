#pragma once
#include <QString>

// Who the user is to other players while hosting.
struct HostIdentity {
    QString countryCode;  // as stored ("E1", "-", "FFFF", "FFFFFFFF", or empty)
    QString countryName;  // shown in the user's own row of the game list
    bool behindRouter = true;
};
