#include "BootstrapBody.h"

namespace {
// Reads from index `at` up to the next "!" or the end; `at` is left on the "!" (or past the end).
QString readField(const QString& body, qsizetype& at)
{
    const qsizetype bang = body.indexOf(u'!', at);
    const qsizetype end = bang < 0 ? body.size() : bang;
    const QString field = body.mid(at, end - at);
    at = end;
    return field;
}
} // namespace

BootstrapFields parseBootstrapBody(QString body)
{
    while (body.endsWith(u'\n') || body.endsWith(u'\r'))
        body.chop(1);

    BootstrapFields fields;
    fields.current = body.startsWith(u'0');
    if (!fields.current || body.size() <= 1)
        return fields;

    // `at` is 0-based; the rule "more than cursor + 2 characters" with a 1-based cursor on the
    // "!" reads as size > at + 3 here.
    qsizetype at = 1;
    fields.channelKey = readField(body, at);
    std::optional<QString>* const later[] = {&fields.channelName, &fields.lobbyHost, &fields.lobbyPort};
    for (std::optional<QString>* field : later) {
        if (body.size() <= at + 3)
            break;
        ++at;
        *field = readField(body, at);
    }
    return fields;
}
