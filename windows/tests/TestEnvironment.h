#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

// What run-under-wine.sh tells the test programs through their environment.
namespace test_env {

inline std::string variable(const char* name)
{
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// The loopback address whose echo requests the test's network namespace drops (host byte
// order); 0 when there is none.
inline std::uint32_t silentAddress()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    const std::string text = variable("SKELMAR_SILENT_ADDRESS");
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
        return 0;
    return (a << 24) | (b << 16) | (c << 8) | d;
}

} // namespace test_env
