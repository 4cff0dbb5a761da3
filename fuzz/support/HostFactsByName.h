#pragma once
// A host's address as a function of its name, so that every reading of one input sees the
// same facts whatever order the answers come in; some names do not resolve.
#include <QString>

namespace fuzz {
inline quint32 mix(const QString& text)
{
    quint32 h = 2166136261u;
    for (QChar c : text)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

inline QString addressOf(const QString& name)
{
    const quint32 h = mix(name);
    if (h % 5 == 0)
        return QString(); // does not resolve
    return QStringLiteral("10.%1.%2.%3").arg((h >> 8) & 0xFF).arg((h >> 16) & 0xFF).arg((h >> 24) & 0xFF);
}
} // namespace fuzz
