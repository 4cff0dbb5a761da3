#pragma once
#include <QLocale>
#include <QString>
#include <optional>

// What the joining side knows when the user double-clicks a listed game.
struct JoinRequest {
    QString hostNick;         // the nick of the listed game's host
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

// The listed game is the user's own: its host is the user's nick.
bool isOwnGame(const QString& hostNick, const QString& ownNick);
