/*
 * Turns a request into the single line InstanceChannel sends, and a received line back into a
 * request or a refusal message.
 */
#include "InstanceRequest.h"

#include "games/GameAddress.h"

namespace {
const QByteArray kBringToFront = "SKELMAR RAISE";
const QByteArray kJoinPrefix = "SKELMAR JOIN ";
} // namespace

namespace instance_request {

QByteArray encode(const InstanceRequest& request)
{
    QByteArray line = request.kind == InstanceRequest::Kind::Join ? kJoinPrefix + request.address.toUtf8() : kBringToFront;
    // Line breaks inside the address would end the line early: they travel as blanks, which
    // the address rules refuse.
    line.replace('\n', ' ').replace('\r', ' ');
    // One byte is kept for the '\n', so the whole line fits in MaxMessageBytes.
    line.truncate(MaxMessageBytes - 1);
    return line + '\n';
}

Decoded decode(const QByteArray& line)
{
    // Only an exact match counts: any text after "SKELMAR RAISE" makes the line unknown.
    if (line == kBringToFront)
        return {InstanceRequest{InstanceRequest::Kind::BringToFront, QString()}, QString()};
    if (line.startsWith(kJoinPrefix)) {
        // Whatever follows the prefix is the address, checked by gameAddressFromText; the refusal
        // quotes it as it arrived.
        const QString given = QString::fromUtf8(line.mid(kJoinPrefix.size()));
        if (const std::optional<QString> address = gameAddressFromText(given))
            return {InstanceRequest{InstanceRequest::Kind::Join, *address}, QString()};
        return {std::nullopt, badGameAddressMessage(given)};
    }
    return {std::nullopt, QStringLiteral("Another start of Skelmar sent a request this copy does not understand; "
                                         "it was ignored.")};
}

} // namespace instance_request
