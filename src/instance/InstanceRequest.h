#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// What a second start of the program asks of the copy already running in the same home: come
// to the front, or join the game at an address given on its command line.
struct InstanceRequest {
    enum class Kind { BringToFront, Join };
    Kind kind = Kind::BringToFront;
    QString address; // Join only: as the second start was given it

    bool operator==(const InstanceRequest&) const = default;
};

namespace instance_request {
// The longest message a running copy reads from a second start; one line, ending in "\n".
constexpr int MaxMessageBytes = 512;

// The request as one line. An address too long to fit is cut, and then refused by the
// receiver like any other malformed one.
QByteArray encode(const InstanceRequest& request);

// What the running copy makes of a received line (without its "\n").
struct Decoded {
    std::optional<InstanceRequest> request; // a well-formed request, the address checked
    QString refusal;                        // otherwise why it was refused, for the chat view
};
// The sender is another process and its words are outside input: only the two known requests
// pass, and a join's address must pass the same rules as an address on the command line.
Decoded decode(const QByteArray& line);
} // namespace instance_request
