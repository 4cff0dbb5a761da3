/*
 * Maps a received line's command word to a LobbyCommand. Three-digit words become numeric replies
 * through a switch on their value; named commands are matched case-insensitively against fixed
 * spellings grouped by length, and anything unrecognised is Other.
 */
#include "LobbyCommand.h"

#include <QString>

namespace {
// Case-insensitive comparison with a Latin-1 name; a word of another length never matches.
bool is(QStringView word, const char* name)
{
    return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

LobbyCommand numericCommand(QStringView word)
{
    // Reached only after all three characters passed isDigit, so each term is 0 to 9: "005" gives
    // 5, "352" gives 352.
    const int number = (word.at(0).unicode() - '0') * 100 + (word.at(1).unicode() - '0') * 10 + (word.at(2).unicode() - '0');
    switch (number) {
    case 5: return LobbyCommand::Isupport005;
    case 352: return LobbyCommand::Who352;
    case 353: return LobbyCommand::Names353;
    case 376: return LobbyCommand::EndOfMotd376;
    case 422: return LobbyCommand::NoMotd422;
    case 431: return LobbyCommand::NoNickGiven431;
    case 432: return LobbyCommand::BadNick432;
    case 433: return LobbyCommand::NickInUse433;
    case 471: return LobbyCommand::ChannelFull471;
    case 473: return LobbyCommand::InviteOnly473;
    case 474: return LobbyCommand::Banned474;
    case 475: return LobbyCommand::BadChannelKey475;
    default: return LobbyCommand::Other;
    }
}

// Only the ASCII digits 0 to 9 count, not other Unicode digits.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

LobbyCommand lobbyCommandOf(QStringView word)
{
    // Sorted by length first: most words are ruled out without looking at their letters.
    switch (word.size()) {
    case 3:
        // Leading zeros matter here: "005" is the ISUPPORT reply, while "5" or "0005" land in
        // other length cases and come out as Other.
        if (isDigit(word.at(0)) && isDigit(word.at(1)) && isDigit(word.at(2)))
            return numericCommand(word);
        return LobbyCommand::Other;
    case 4:
        if (is(word, "PING"))
            return LobbyCommand::Ping;
        if (is(word, "KICK"))
            return LobbyCommand::Kick;
        if (is(word, "JOIN"))
            return LobbyCommand::Join;
        if (is(word, "QUIT"))
            return LobbyCommand::Quit;
        if (is(word, "NICK"))
            return LobbyCommand::Nick;
        if (is(word, "PART"))
            return LobbyCommand::Part;
        return LobbyCommand::Other;
    case 5:
        return is(word, "ERROR") ? LobbyCommand::Error : LobbyCommand::Other;
    case 6:
        return is(word, "NOTICE") ? LobbyCommand::Notice : LobbyCommand::Other;
    case 7:
        return is(word, "PRIVMSG") ? LobbyCommand::Privmsg : LobbyCommand::Other;
    default:
        return LobbyCommand::Other;
    }
}
