#pragma once
#include <QString>
#include <optional>

// The proxy port a connection may use, from the settings' port text: a whole number from 1 to
// 65535. The settings box only insists on "a number", so "-1", "70000" or "80.5" can be stored
// and have to be refused here rather than wrapped into some other port.
std::optional<quint16> proxyPortNumber(const QString& text);
