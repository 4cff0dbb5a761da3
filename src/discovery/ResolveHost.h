#pragma once
#include <QString>

// The first IPv4 address of a host name as dotted-quad text, or empty text when the name
// cannot be resolved (or is no usable name). Never raises. Blocks for the lookup.
QString resolveHost(const QString& name);
