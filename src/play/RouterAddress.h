#pragma once
#include <QString>
#include <string>

// What the router says its internet address is. Its answer is outside input: only a plain
// dotted IPv4 address is taken, and only a public one means players on the internet can reach
// the router.
struct RouterExternalAddress {
    enum class Kind {
        Public,
        Private,  // private, shared (carrier NAT), link-local or loopback: another router is in front
        Unusable, // no address given, 0.0.0.0, multicast or reserved, or text that is no address
    };
    Kind kind = Kind::Unusable;
    QString text; // the address as dotted text when it is one, else empty
};

RouterExternalAddress classifyRouterExternalAddress(const std::string& stated);
