/*
 * Turns proxy port text into a whole number from 1 to 65535, or nothing otherwise.
 */
#include "ProxyPort.h"

#include "common/Variant.h"

#include <cmath>

std::optional<quint16> proxyPortNumber(const QString& text)
{
    double value = 0;
    if (!numbers::parse(text, value))
        return std::nullopt;
    // Fractions such as 8080.5 fail here, so the cast below never truncates.
    if (value < 1 || value > 65535 || std::trunc(value) != value)
        return std::nullopt;
    return quint16(value);
}
