#pragma once
#include <QString>
#include <optional>

// The three notices copies of the program exchange through the lobby channel: a hosted game's
// announcement, a joining player's "J"/"JR" to the host, and the host's "C" when the game
// ends. Older copies read exactly these texts, so their form cannot change.

// ---- Sending ----

// The country part of an announcement for the user's stored country code. A stored "no
// country" reads back as "FFFFFFFF" or "FFFF" (the two hexadecimal forms of -1); sent as it
// is, it would make the announcement too long for every receiver, and the host's game would
// be listed only on the host's own screen. Such codes are sent as no country at all; every
// other code goes out unchanged.
QString countryCodeForAnnouncement(const QString& countryCode);

// Release code, then country code, then "R" when the host has no external address:
// "2" + "4C" -> "24C", behind a router "24CR".
QString announcementBody(const QString& gta2Version, const QString& countryCode, bool behindRouter);

// "NOTICE <channel> :<body>"
QString announcementNotice(const QString& channelName, const QString& body);
// "NOTICE <host nick> :J", or ":JR" when the joining player is behind a router.
QString joinNotice(const QString& hostNick, bool behindRouter);
// "NOTICE <channel> :C"
QString closeNotice(const QString& channelName);

// ---- Receiving ----

enum class NoticeKind { Join, JoinBehindRouter, Close, PossibleAnnouncement };

// Sorts a received NOTICE by the end of its parameter text (target included, as received).
// Only the end is looked at, so any notice ending in "J" counts as a join notice.
NoticeKind classifyNotice(const QString& lobbyParams);

// The chat line for a join notice: "<nick> is trying to join your game", with " (R)" after the
// nick when the joining player is behind a router.
QString joinNoticeChatText(const QString& senderNick, bool behindRouter);

struct Announcement {
    QString versionText;              // "9.6", "10.3", "10.5" or "9.6F"
    bool behindRouter = false;        // the host has no external address
    std::optional<int> countryIndex;  // 10..239 into countryNames(); none when not usable
    bool operator==(const Announcement&) const = default;
};

// Reads the body after the first ":" of a NOTICE's parameter text. Nothing when it is no
// announcement (too long, unknown release code, no ":" at all); an unusable country code
// still gives the game, without a country.
std::optional<Announcement> decodeAnnouncement(const QString& lobbyParams);

// The host part of a received line's prefix (":nick!user@host ..." -> "host"), which is what
// the announcer is pinged and joined at. Empty when the prefix carries no host.
QString announcerHost(const QString& rawLine);
