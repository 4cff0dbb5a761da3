#pragma once
#include <string>

// The router search goes out of every interface of the machine. Under the tests it must stay
// inside a network namespace that a test made: the test support sets
// SKELMAR_TEST_NETWORK=loopback and names the network namespace the tests started in
// (SKELMAR_TEST_MACHINE_NETNS, as /proc/self/ns/net reads there). A search from that namespace
// is a fault in the test: it forgot to turn OpenRouterPorts off, or to give a scripted port mapper.

// This process's network namespace as /proc/self/ns/net names it ("net:[4026531840]"); empty
// where there is none to read.
std::string currentNetworkNamespace();

// Empty when the search may go out; otherwise why it may not, naming the setting to fix.
std::string routerSearchRefusal();

// Ends the process with that reason on the standard error when the search may not go out: a test
// that trips it fails loudly instead of sending multicast onto a real network.
void enforceRouterSearchGuard();
