#pragma once

// Tests talk only to this machine and to network namespaces they made. Marks the process (and
// every program it starts) so that the program's router search refuses to go out of the network
// namespace the tests started in: SKELMAR_TEST_NETWORK=loopback, and that namespace's name in
// SKELMAR_TEST_MACHINE_NETNS. A test program started inside a lab's namespace keeps the name
// its parent gave it.
void markTestNetwork();
