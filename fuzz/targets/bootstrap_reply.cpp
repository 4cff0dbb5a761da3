// The body of the bootstrap reply: whoever answers at the bootstrap location (or sits between
// it and the user) writes it. It is read into fields, each field is unscrambled over the
// configured default, and the result is checked before it goes into IRC lines and a connect
// call. Whatever the body, the values that pass the check are safe to use, and unscrambling
// undoes what the lobby's tool scrambles.
//
// Input: the reply body as received.
#include "support/FuzzCheck.h"

#include "common/AnsiCodePage.h"
#include "common/AppError.h"
#include "discovery/BootstrapBody.h"
#include "discovery/BootstrapLobbyValues.h"
#include "discovery/BootstrapUnscram.h"

namespace {

void checkFields(const QString& body, const BootstrapFields& f)
{
    const std::optional<QString>* all[] = {&f.channelKey, &f.channelName, &f.lobbyHost, &f.lobbyPort};
    bool gap = false;
    for (const std::optional<QString>* field : all) {
        // Fields are read in order: none after one that is missing.
        FUZZ_CHECK(!(gap && field->has_value()), fuzz::shown(body));
        gap = gap || !field->has_value();
        if (*field) {
            FUZZ_CHECK(!(*field)->contains(QLatin1Char('!')), fuzz::shown(body));
            FUZZ_CHECK(body.contains(**field), fuzz::shown(body));
        }
    }
    if (!f.current)
        FUZZ_CHECK(!f.channelKey, fuzz::shown(body));
}

// Every unsafe character is refused, and a port that passes is a number the socket takes.
void checkValues(const LobbyValues& v)
{
    const QString problem = lobbyValuesProblem(v);
    if (!problem.isEmpty()) {
        FUZZ_CHECK(!problem.contains(QLatin1Char('\n')) && !problem.contains(QLatin1Char('\r')), fuzz::shown(problem));
        return;
    }
    for (const QString* value : {&v.channel, &v.channelKey, &v.host}) {
        for (QChar c : *value) {
            const char16_t u = c.unicode();
            FUZZ_CHECK(u > 32 && u != 127 && !(u >= 0x80 && u < 0xA0), fuzz::shown(*value));
        }
    }
    FUZZ_CHECK(!v.host.isEmpty(), fuzz::shown(v.host));
    const std::optional<quint16> port = lobbyPortNumber(v.port);
    FUZZ_CHECK(port && *port >= 1 && QString::number(*port) == QString::number(v.port.toUInt()), fuzz::shown(v.port));
}

// The lobby's tool scrambles by adding one to each character code; Unscram takes it off again.
// A character of code 0 is the one thing it cannot take back.
void checkUnscram(const QString& text)
{
    QString plain;
    try {
        Unscram(text, plain);
    } catch (const AppError& e) {
        FUZZ_CHECK(toAnsi(text).contains('\0'), QStringLiteral("AppError %1 %2").arg(e.number()).arg(e.description()));
        FUZZ_CHECK(toAnsi(text).indexOf('\0') == plain.size(), fuzz::shown(plain));
        return;
    }
    const QByteArray scrambled = toAnsi(text);
    FUZZ_CHECK(!scrambled.contains('\0') && plain.size() == scrambled.size(), fuzz::shown(text));
    QByteArray again = toAnsi(plain);
    for (char& c : again)
        c = char(quint8(c) + 1);
    FUZZ_CHECK(again == scrambled, fuzz::shown(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = fromAnsi(fuzz::rawBytes(data, size));
    const BootstrapFields fields = parseBootstrapBody(body);
    checkFields(body, fields);

    const LobbyValues defaults{QStringLiteral("skelmar"), QStringLiteral("abc"), QStringLiteral("irc.skelmar.example.net"),
                               QStringLiteral("6667")};
    int failures = 0;
    const LobbyValues values = applyBootstrapFields(fields, defaults, [&](const AppError& e) {
        FUZZ_CHECK(e.number() == AppError::InvalidArgument, e.description());
        ++failures;
    });
    if (!fields.current)
        FUZZ_CHECK(values.channel == defaults.channel && values.channelKey == defaults.channelKey && values.host == defaults.host
                       && values.port == defaults.port && failures == 0,
                   fuzz::shown(body));
    checkValues(values);
    checkValues(defaults);

    checkUnscram(body);
    for (const std::optional<QString>& field : {fields.channelKey, fields.channelName, fields.lobbyHost, fields.lobbyPort})
        if (field)
            checkUnscram(*field);
    return 0;
}
