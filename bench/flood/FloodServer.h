#pragma once

// The benchmark's lobby server, run as a process of its own so that neither its work nor its
// memory counts for the client measured. It listens on 127.0.0.1, logs clients in (a greeting
// ending in 376, the echo of their JOIN) and takes commands on standard input:
//   flood NICK WORKLOAD ID   sends the workload to NICK, then "PING :drainID", then a chat line
//                            "drain ID done"; when NICK answers the PING it prints
//                            "drained ID LINES T0 T1" (steady clock, ns: first byte, answer).
//   quit
// It prints "listening PORT" once ready and "joined NICK" for every client in the channel.
// WORKLOAD is chat, chat-rest (the rest of a million chat lines), names or notices.
int runFloodServer(double scale);
