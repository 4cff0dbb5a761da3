#pragma once
#include <QString>
#include <optional>

// What a bootstrap reply body says: whether this release is current and, field by field, the
// scrambled lobby values it overrides. A field that is absent keeps the caller's default.
//
// The body is a status character ("0": current; anything else, or nothing: obsolete) followed
// directly by up to four fields separated by "!": channel key, channel name (without "#"),
// lobby host and lobby port. Clients in the field read a field after a "!" only when at least
// three characters follow that "!", so a last field of one or two characters is never read;
// this reader keeps that rule so every copy agrees on what a reply means.
struct BootstrapFields {
    bool current = false;
    std::optional<QString> channelKey;
    std::optional<QString> channelName;
    std::optional<QString> lobbyHost;
    std::optional<QString> lobbyPort;
};

// Reads body (the reply's content, as text of the single-byte code page). Line ends at the
// very end are not part of any field: a reply file saved by an editor usually carries one.
BootstrapFields parseBootstrapBody(QString body);
