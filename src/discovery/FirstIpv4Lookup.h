#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The first IPv4 address the system's resolver gives for a name (getaddrinfo; on Windows after
// WSAStartup), in plain C++ so the Windows build is tested without Qt. The name is ANSI code
// page bytes; it blocks for as long as the lookup takes. Nothing when the name does not resolve
// or Windows Sockets cannot be started.
std::optional<std::array<std::uint8_t, 4>> firstIpv4Address(const std::string& name);
