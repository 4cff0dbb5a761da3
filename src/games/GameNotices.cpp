#include "GameNotices.h"

#include "GameRowText.h"
#include "GameVersionCodes.h"

#include <QStringView>

namespace {
const QString kRouterMark = QStringLiteral("R");

// Longer bodies are status texts of the server or announcements nobody can read; the body is
// never looked at past this many characters.
constexpr qsizetype kBodyReadLimit = 10;
constexpr int kCountryCount = 240;

bool isHexLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('F'); }
bool isDecimalDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A country code as senders write it: upper-case hexadecimal without a leading zero. The
// one-character codes 0 to 9 are refused as well; older copies never accepted them, so hosts
// with those countries are shown without one everywhere, and this copy must agree.
std::optional<int> countryIndexOfCode(QStringView code)
{
    if (code.isEmpty() || code.size() > 2)
        return std::nullopt;
    const QChar first = code.front();
    const QChar last = code.back();
    if (!isHexLetter(first) && !(isDecimalDigit(first) && first != QLatin1Char('0')))
        return std::nullopt;
    if (!isHexLetter(last) && !(code.size() == 2 && isDecimalDigit(last)))
        return std::nullopt;
    int value = 0;
    for (const QChar c : code)
        value = value * 16 + (isHexLetter(c) ? c.unicode() - 'A' + 10 : c.unicode() - '0');
    if (value >= kCountryCount)
        return std::nullopt;
    return value;
}

// The characters between the release code and the router mark. A two-character body keeps
// its second character even when that is the mark, which then simply is no country.
QStringView countryCodeOfBody(QStringView body, bool behindRouter)
{
    switch (body.size()) {
    case 2:
        return body.mid(1, 1);
    case 3:
        return behindRouter ? body.mid(1, 1) : body.mid(1, 2);
    case 4:
        return body.mid(1, 2);
    default:
        return {};
    }
}
} // namespace

QString countryCodeForAnnouncement(const QString& countryCode)
{
    if (countryCode == QLatin1String("FFFFFFFF") || countryCode == QLatin1String("FFFF"))
        return QString();
    return countryCode;
}

QString announcementBody(const QString& gta2Version, const QString& countryCode, bool behindRouter)
{
    return gta2Version + countryCodeForAnnouncement(countryCode) + (behindRouter ? kRouterMark : QString());
}

QString announcementNotice(const QString& channelName, const QString& body)
{
    return QStringLiteral("NOTICE ") + channelName + QStringLiteral(" :") + body;
}

QString joinNotice(const QString& hostNick, bool behindRouter)
{
    return QStringLiteral("NOTICE ") + hostNick + (behindRouter ? QStringLiteral(" :JR") : QStringLiteral(" :J"));
}

QString closeNotice(const QString& channelName)
{
    return QStringLiteral("NOTICE ") + channelName + QStringLiteral(" :C");
}

NoticeKind classifyNotice(const QString& lobbyParams)
{
    if (lobbyParams.endsWith(QLatin1Char('J')))
        return NoticeKind::Join;
    if (lobbyParams.endsWith(QLatin1String("JR")))
        return NoticeKind::JoinBehindRouter;
    if (lobbyParams.endsWith(QLatin1String(":C")))
        return NoticeKind::Close;
    return NoticeKind::PossibleAnnouncement;
}

QString joinNoticeChatText(const QString& senderNick, bool behindRouter)
{
    return gameNameText(senderNick, behindRouter) + QStringLiteral(" is trying to join your game");
}

// Only the notice itself decides: nothing left over from earlier lines takes part, so a line
// is read the same whatever came before it.
std::optional<Announcement> decodeAnnouncement(const QString& lobbyParams)
{
    const qsizetype colon = lobbyParams.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QStringView body = QStringView(lobbyParams).mid(colon + 1).left(kBodyReadLimit);

    const bool endsInMark = body.endsWith(QLatin1Char('R'));
    if (body.size() > 4 || (body.size() > 3 && !endsInMark))
        return std::nullopt;

    const std::optional<QString> versionText = versionTextOfCode(body.left(1));
    if (!versionText)
        return std::nullopt;

    Announcement announcement;
    announcement.versionText = *versionText;
    announcement.behindRouter = endsInMark;
    announcement.countryIndex = countryIndexOfCode(countryCodeOfBody(body, endsInMark));
    return announcement;
}

QString announcerHost(const QString& rawLine)
{
    const qsizetype blank = rawLine.indexOf(QLatin1Char(' '));
    const QStringView prefix = QStringView(rawLine).left(blank < 0 ? rawLine.size() : blank);
    const qsizetype at = prefix.indexOf(QLatin1Char('@'));
    if (at < 0)
        return QString();
    return prefix.mid(at + 1).toString();
}
