#pragma once
#include "ping/IcmpEchoSocket.h"

#include <QString>

#include <memory>

// The ICMP socket all echo requests share: a datagram socket where the system allows one, a
// raw socket otherwise. Replies carry the kernel's receive stamp (SO_TIMESTAMPNS), and the send
// time is read from the same clock (CLOCK_REALTIME) right before each request leaves.
// Gives nothing, and says in `whyNot` why and what to do, when neither kind can be opened.
std::unique_ptr<IcmpEchoSocket> openIcmpEchoSocket(QString* whyNot);
