/*
 * Decides whether a listed game may be joined, returning the refusal chat line or nothing. The
 * checks run in this order: own game, open network window, unknown local release, then release
 * match. The first check that fails picks the message.
 */
#include "JoinRules.h"

#include "GameVersionCodes.h"
#include "gta2/Gta2Release.h"

namespace {
const QString kRelease96F = QStringLiteral("9.6F");

} // namespace

bool isOwnGame(const QString& hostNick, const QString& ownNick) { return hostNick == ownNick; }

std::optional<QString> joinRefusal(const JoinRequest& request, const QLocale& locale)
{
    if (isOwnGame(request.hostNick, request.ownNick))
        return QStringLiteral("You can't join your own game.  You can play with yourself offline!");
    if (request.networkWindowOpen)
        return QStringLiteral("Close GTA2 network window before trying to join a new game");
    // Without a known release there is nothing to compare: GTA2 would open a game it cannot play.
    if (!isPlayableRelease(request.localVersion))
        return QStringLiteral("Skelmar cannot tell which GTA2 release is installed, so it cannot check that you can "
                              "play this game. Choose your GTA2 folder with Tools > GTA2 folder, then try again.");

    // A local 9.6F is recognised by its release code "3", not by its version text.
    const bool local96F = request.localVersion == QLatin1String("3");
    if (request.hostVersion == kRelease96F && local96F)
        return std::nullopt;
    if (request.localVersionText == request.hostVersion + QStringLiteral(".0.0") && !local96F)
        return std::nullopt;

    const QString localNumber = formatOneDecimal(leadingDecimalNumber(request.localVersionText), locale);
    if (local96F)
        return QStringLiteral("You have v9.6F ( free rockstar classics version ).  You need GTA2 v") +
               request.hostVersion + QStringLiteral(" to join this game.");
    if (request.hostVersion == kRelease96F)
        return QStringLiteral("You have v") + localNumber +
               QStringLiteral(".  You need v9.6F ( free rockstar classics version ) to join this game.");
    return QStringLiteral("You have v") + localNumber + QStringLiteral(".  You need GTA2 v") + request.hostVersion +
           QStringLiteral(" to join this game.");
}
