/*
 * Merges a bootstrap reply's fields over the configured lobby values, unscrambling each present
 * field into place, then checks the result before it goes into IRC lines or the connection. A
 * failure to unscramble goes to the caller's callback instead of stopping the merge, so the later
 * fields are still applied. The port is parsed by hand, so only plain decimal digits are accepted.
 */
#include "BootstrapLobbyValues.h"

#include "BootstrapUnscram.h"
#include "common/AppError.h"

namespace {
void unscramOver(const std::optional<QString>& field, QString& value,
                 const std::function<void(const AppError&)>& reportFailure)
{
    // An absent field leaves the default untouched.
    if (!field)
        return;
    try {
        Unscram(*field, value);
    } catch (const AppError& e) {
        reportFailure(e);
    }
}

bool unsafeForIrc(const QString& value)
{
    for (QChar c : value)
        if (c.unicode() <= 32 || c.unicode() == 127 || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            return true;
    return false;
}

const char* const kWhere = "Check the [lobby] values in skelmar.ini, or tell the lobby's operator that the bootstrap "
                           "reply is damaged.";
} // namespace

LobbyValues applyBootstrapFields(const BootstrapFields& fields, LobbyValues defaults,
                                 const std::function<void(const AppError&)>& reportFailure)
{
    unscramOver(fields.channelKey, defaults.channelKey, reportFailure);
    unscramOver(fields.channelName, defaults.channel, reportFailure);
    unscramOver(fields.lobbyHost, defaults.host, reportFailure);
    unscramOver(fields.lobbyPort, defaults.port, reportFailure);
    return defaults;
}

QString lobbyValuesProblem(const LobbyValues& values)
{
    const std::pair<const char*, const QString*> named[] = {{"channel name", &values.channel},
                                                            {"channel key", &values.channelKey},
                                                            {"lobby server name", &values.host}};
    // The values are tested in this order, so the first offending one names the message; the port
    // is tested later, through lobbyPortNumber.
    for (const auto& [what, value] : named)
        if (unsafeForIrc(*value))
            return QStringLiteral("The %1 contains blanks or control characters and cannot be used. %2")
                .arg(QLatin1String(what), QLatin1String(kWhere));
    // An empty host passes the character test, so it is checked on its own; an empty channel or
    // key is allowed.
    if (values.host.isEmpty())
        return QStringLiteral("The lobby server name is empty. %1").arg(QLatin1String(kWhere));
    if (!lobbyPortNumber(values.port))
        return QStringLiteral("The lobby port \"%1\" is not a number from 1 to 65535. %2")
            .arg(unsafeForIrc(values.port) ? QStringLiteral("(unreadable)") : values.port, QLatin1String(kWhere));
    return QString();
}

std::optional<quint16> lobbyPortNumber(const QString& text)
{
    // The five-character limit keeps number at most 99999, well inside quint32.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    quint32 number = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    // "0" gives 0 and "70000" gives 70000, both refused; "08080" gives 8080 and is accepted.
    if (number < 1 || number > 65535)
        return std::nullopt;
    return quint16(number);
}
