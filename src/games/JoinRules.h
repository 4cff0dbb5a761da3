#pragma once
#include <QLocale>
#include <QString>
#include <optional>

// What the joining side knows when the user double-clicks a listed game.
struct JoinRequest {
    QString gameName;         // the listed name, with " (R)" when the host is behind a router
    QString hostVersion;      // the listed release text: "9.6", "10.3", "10.5" or "9.6F"
    QString ownNick;          // the user's nick as it stands in the nick box
    bool networkWindowOpen = false; // GTA2's network window is already up
    QString localVersion;     // the local release code: "0" "1" "2" "3", "demo", "-" or empty
    QString localVersionText; // "major.minor.build.private" of the local gta2.exe
};

// Why the game cannot be joined, as the chat line that says so; nothing when it can. The
// checks run in this order: the user's own game, an open network window, then the releases
// (only copies of the same release play together; 9.6F is told apart from plain 9.6).
std::optional<QString> joinRefusal(const JoinRequest& request, const QLocale& locale = QLocale());

// The listed game is the user's own: their nick, with or without the router mark.
bool isOwnGame(const QString& gameName, const QString& ownNick);

// The nick the host is asked for and notified under: the listed name without " (R)".
QString hostNickForGame(const QString& gameName);
