#pragma once
#include <QString>
#include <optional>

// What a received line has to learn from outside before it can be handled: the address of a
// host name and, when wanted, the ping to that address.
struct HostQuestion {
    QString host;
    bool ping = false;
};

// The answer: the address the host name resolved to (empty when it did not) and, when it was
// pinged and answered, the round trip.
struct HostFacts {
    QString address;
    bool pinged = false;
    std::optional<int> pingMs; // none: not pinged, no answer, or an answer that says nothing (0 ms)
};
