#include "GameAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {
// GTA2 stores the address in a fixed-width DirectPlay field; host names longer than DNS allows
// are no host names anyway.
constexpr qsizetype kMaxHostNameLength = 253;

bool isDottedQuad(const QString& text)
{
    static const QRegularExpression quad(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
    if (!quad.match(text).hasMatch())
        return false;
    for (const QString& part : text.split(u'.'))
        if (part.toInt() > 255 || (part.size() > 1 && part.startsWith(u'0')))
            return false;
    return true;
}

bool isHostName(const QString& text)
{
    // Labels of letters, digits and inner hyphens, separated by dots; at least one letter
    // somewhere, so a malformed dotted address is not taken for a name.
    static const QRegularExpression name(
        QStringLiteral("^(?=.*[A-Za-z])[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return text.size() <= kMaxHostNameLength && name.match(text).hasMatch();
}
} // namespace

std::optional<QString> gameAddressFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (isDottedQuad(trimmed) || isHostName(trimmed))
        return trimmed;
    return std::nullopt;
}

QString badGameAddressMessage(const QString& text)
{
    return QStringLiteral("\"%1\" is not an address Skelmar can join. Give the host's IPv4 address, such as "
                          "192.168.0.10, or its host name, such as gta2.example.net, with nothing else around it.")
        .arg(text.left(80));
}
