#pragma once
#include <string>

// The router search goes out of every interface of the machine. Under the tests it must stay
// inside a network namespace that the test made: the test support sets
// SKELMAR_TEST_NETWORK=loopback, and then a search from the machine's own network namespace is
// a fault in the test (it forgot to turn OpenRouterPorts off, or to give a scripted port mapper).

// Empty when the search may go out; otherwise why it may not, naming the setting to fix.
std::string routerSearchRefusal();

// Ends the process with that reason on the standard error when the search may not go out: a test
// that trips it fails loudly instead of sending multicast onto a real network.
void enforceRouterSearchGuard();
