#pragma once
#include <QString>
#include <optional>
#include <vector>

// The settings the attention signals depend on, as the settings dialog's controls hold them.
// Check box states are 0 (off), 1 (on) or 2 (greyed, only ever read from the store).
struct AlertSettings {
    int flash1 = 0;
    int flash2 = 0;
    int flash3 = 0;
    int sound1 = 0;
    int sound2 = 0;
    int sound3 = 0;
    int location1Index = -1; // selected entry of the first watched country list, -1 for none
    int location2Index = -1;
    QString location1Text;   // what that list shows for its selection
    QString location2Text;
    QString pingThresholdText; // the text of the ping box, read the way Val reads it
};

// One attention signal: blink, optionally play a GTA2 voice, and put the text in the tooltip.
struct Alert {
    bool soundWanted = false;
    QString soundFile; // relative to the GTA2 folder, with Windows separators
    QString tooltip;

    bool operator==(const Alert&) const = default;
};

namespace alert_sounds {
inline const QString CountryOne = QStringLiteral("\\data\\Audio\\vocals\\Laugh4.wav");
inline const QString CountryTwo = QStringLiteral("\\data\\Audio\\vocals\\Laugh6.wav");
inline const QString CloseGame = QStringLiteral("\\data\\Audio\\vocals\\laugh2.wav");
inline const QString CloseJoiner = QStringLiteral("\\data\\Audio\\vocals\\laugh1.wav");
} // namespace alert_sounds

// The alerts one received game announcement raises, in the order they fire (the later
// tooltip wins). A game from a watched country alerts for the first list that matches it,
// and a first-list match while the window is up silences the second list too; a host that
// answered the ping within the threshold alerts on its own. Nothing alerts unless the window
// is minimized. countryIndex is empty when the announcement's country code is not a valid one;
// pingMs is empty when the host did not answer the ping (it never counts as close then).
std::vector<Alert> announcementAlerts(const AlertSettings& settings, bool minimized, const QString& hostNick,
                                      std::optional<int> countryIndex, std::optional<int> pingMs);

// The alert for a user joining the channel: someone else (ownNick is compared after
// trimming) who answered the ping strictly within the threshold.
std::optional<Alert> joinAlert(const AlertSettings& settings, bool minimized, const QString& joiningNick,
                               const QString& ownNick, std::optional<int> pingMs);
