#pragma once
#include <QStringView>

// The command word of a received line, read once when the line is cut, so the dispatcher and
// the keep-alive switch on a number instead of comparing strings line after line. Words are
// compared without regard to case, as the server may write them either way.
enum class LobbyCommand {
    Other,
    Ping,
    Error,
    Kick,
    Notice,
    Privmsg,
    Join,
    Quit,
    Nick,
    Part,
    Isupport005,
    Who352,
    Names353,
    EndOfMotd376,
    NoMotd422,
    NoNickGiven431,
    BadNick432,
    NickInUse433,
    ChannelFull471,
    InviteOnly473,
    Banned474,
    BadChannelKey475,
};

LobbyCommand lobbyCommandOf(QStringView word);
