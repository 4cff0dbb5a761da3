#include "AlertRules.h"

#include "common/Variant.h"
#include "games/GameRowText.h"

namespace {
// A bare number in the tooltip does not say that it is a round-trip time.
const QString kMilliseconds = QStringLiteral(" ms");

QString hostedText(const QString& host, const QString& detail)
{
    return QStringLiteral("Skelmar, ") + host + QStringLiteral(" has hosted ( ") + detail + QStringLiteral(" )");
}
} // namespace

std::vector<Alert> announcementAlerts(const AlertSettings& s, bool minimized, const QString& hostNick,
                                      std::optional<int> countryIndex, std::optional<int> pingMs)
{
    std::vector<Alert> alerts;

    // The watched countries are one if/else-if: the second list is only consulted when the
    // first does not claim the game, whether or not the window is minimized.
    if (countryIndex) {
        if (s.flash1 == 1 && s.location1Index == *countryIndex) {
            if (minimized)
                alerts.push_back({s.sound1 == 1, alert_sounds::CountryOne, hostedText(hostNick, s.location1Text)});
        } else if (s.flash2 == 1 && s.location2Index == *countryIndex) {
            if (minimized)
                alerts.push_back({s.sound2 == 1, alert_sounds::CountryTwo, hostedText(hostNick, s.location2Text)});
        }
    }

    // A host with no answer is never close; one at the threshold still is.
    if (measuredPing(pingMs) && numbers::leading(s.pingThresholdText) >= double(*pingMs) && s.flash3 != 0 && minimized)
        alerts.push_back({s.sound3 != 0, alert_sounds::CloseGame, hostedText(hostNick, pingText(pingMs) + kMilliseconds)});

    return alerts;
}

std::optional<Alert> joinAlert(const AlertSettings& s, bool minimized, const QString& joiningNick,
                               const QString& ownNick, std::optional<int> pingMs)
{
    // Unlike a hosted game, a joiner must be strictly under the threshold.
    if (joiningNick != ownNick.trimmed() && measuredPing(pingMs) &&
        numbers::leading(s.pingThresholdText) >= double(*pingMs) + 1 && s.flash3 != 0 && minimized)
        return Alert{s.sound3 != 0, alert_sounds::CloseJoiner,
                     QStringLiteral("Skelmar, ") + joiningNick + QStringLiteral(" has joined ( ") + pingText(pingMs) +
                         kMilliseconds + QStringLiteral(" )")};
    return std::nullopt;
}
