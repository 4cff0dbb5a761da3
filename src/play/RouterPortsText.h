#pragma once
#include "PortMappingWorker.h"
#include "RouterAddress.h"

#include <QString>

// What the chat says about GTA2's ports on the router: what happened and, when they could not
// be opened, why and what the user can do. The game stays hosted in every case.

// The name of this program's mappings in the router's list.
inline constexpr const char* RouterMappingDescription = "Skelmar GTA2";

// Players on the internet can reach this machine: every port is mapped and the router has a
// public address.
bool reachableFromInternet(const OpenOutcome& outcome);

QString openOutcomeText(const OpenOutcome& outcome, int discoverMs);
// A renewal that lost what the opening had reached.
QString renewalLostText(const OpenOutcome& outcome, int discoverMs);
// Empty when every mapping was deleted.
QString closeOutcomeText(const CloseOutcome& outcome);
QString builtWithoutUpnpText();

// "TCP port 47624", "UDP port 2350".
QString portText(const PortRequest& port);
