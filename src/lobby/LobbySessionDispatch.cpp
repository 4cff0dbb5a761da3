// The dispatcher: every line from the lobby server, in arrival order, turned into the
// session's typed signals (LobbyTexts says them in the chat view).
#include "LobbySessionPrivate.h"

#include "lobby/LobbyReplies.h"
#include "lobby/WordFunctions.h"

void LobbySession::Private::act(const ReceivedLine& received, const HostFacts& facts)
{
    // Only reached for a line that parsed: handle returns before calling act when the line has no
    // parts, so dereferencing them here is sound.
    const LobbyLine& line = *received.parts;
    switch (received.command) {
    case LobbyCommand::Kick: kickReceived(line); return;
    case LobbyCommand::Notice: noticeReceived(line, *received.gameNotice, facts); return;
    case LobbyCommand::Privmsg: privmsgReceived(line); return;
    case LobbyCommand::Join: joinReceived(line, facts); return;
    case LobbyCommand::Quit: emit q->userLeft(line.prefixNick, UserLeaving::Quit); return;
    // The game list keeps the old nick: its games age out under it.
    case LobbyCommand::Nick: emit q->userRenamed(line.prefixNick, processParam(line.params)); return;
    case LobbyCommand::Part: emit q->userLeft(line.prefixNick, UserLeaving::Part); return;
    case LobbyCommand::Isupport005: featuresReceived(line); return;
    case LobbyCommand::Names353: namesReceived(line); return;
    // A server without a MOTD ends its greeting with 422 instead of 376.
    case LobbyCommand::EndOfMotd376:
    case LobbyCommand::NoMotd422: greetingEnded(); return;
    case LobbyCommand::ChannelFull471:
    case LobbyCommand::InviteOnly473:
    case LobbyCommand::BadChannelKey475: loginRefused(LoginRefusal::ChannelClosed, LobbyEndKind::Refused); return;
    case LobbyCommand::Banned474: loginRefused(LoginRefusal::Banned, LobbyEndKind::Refused); return;
    // Both nick refusals give the same LoginRefusal; only the end kind (NickInvalid or NickInUse)
    // tells 432 from 433.
    case LobbyCommand::BadNick432: loginRefused(LoginRefusal::BadNick, LobbyEndKind::NickInvalid); return;
    case LobbyCommand::NickInUse433: loginRefused(LoginRefusal::BadNick, LobbyEndKind::NickInUse); return;
    case LobbyCommand::Who352:
        // A 352 whose reading failed is dropped; otherwise the facts are those of the WHO host,
        // looked up without a ping.
        if (received.who)
            emit q->whoReply(received.who->nick, received.who->host, facts);
        return;
    // The keep-alive and ERROR were already dealt with when the line was taken in (admit), so
    // nothing is left to do for them here.
    case LobbyCommand::NoNickGiven431:
    case LobbyCommand::Ping:
    case LobbyCommand::Error:
    case LobbyCommand::Other: return;
    }
}

void LobbySession::Private::kickReceived(const LobbyLine& line)
{
    const QString victim = kickedNick(line.params);
    // An exact comparison with the login nick: only the user's own kick ends the connection, and
    // it then emits no userLeft.
    if (victim == login.nick) {
        const QString reason = kickReason(line.params);
        emit q->kickedOut(reason);
        endConnection({LobbyEndKind::Kicked, reason});
        return;
    }
    emit q->userLeft(victim, UserLeaving::Kick);
}

void LobbySession::Private::noticeReceived(const LobbyLine& line, const GameNoticeReading& notice, const HostFacts& facts)
{
    switch (notice.kind) {
    case NoticeKind::Join:
    case NoticeKind::JoinBehindRouter:
        emit q->joinNotice(line.prefixNick, notice.kind == NoticeKind::JoinBehindRouter);
        return;
    case NoticeKind::Close: emit q->gameClosed(line.prefixNick); return;
    case NoticeKind::PossibleAnnouncement: break;
    }
    // A notice that might have been an announcement but yielded no game reading is dropped.
    if (!notice.game)
        return;
    HostFacts host = facts;
    // Announcement hosts are always asked for with a ping (see hostQuestionFor), so the facts
    // count as pinged.
    host.pinged = true;
    emit q->announcement(line.prefixNick, *notice.game, host);
}

void LobbySession::Private::privmsgReceived(const LobbyLine& line)
{
    if (const std::optional<ReceivedChat> chat = receivedChat(line, login.channel, login.nick))
        emit q->messageReceived(chat->text, chat->inChannel);
}

void LobbySession::Private::joinReceived(const LobbyLine& line, const HostFacts& facts)
{
    const bool self = line.prefixNick == login.nick;
    HostFacts joiner = facts;
    // The own join was looked up without a ping, so its facts are marked unpinged with no ping
    // time, whatever came back.
    if (self) {
        // Nobody pings themselves: the address is what the server saw.
        joiner.pinged = false;
        joiner.pingMs.reset();
    }
    emit q->userJoined(line.prefixNick, joiner, self);
}

void LobbySession::Private::namesReceived(const LobbyLine& line)
{
    emit q->namesReceived(namesInReply(line.params, nickMarks));
    // loginComplete fires only for the first 353 after login; later names replies only refresh the
    // list.
    if (loginShown)
        return;
    loginShown = true;
    emit q->loginComplete();
}

void LobbySession::Private::greetingEnded()
{
    // Stopping the deadline first keeps loginDeadlinePassed from ending a login whose greeting did
    // finish.
    timLogin->stop();
    q->send(QStringLiteral("MODE ") + login.nick + QStringLiteral(" -x"));
    q->send(QStringLiteral("JOIN ") + login.channel + QLatin1Char(' ') + login.channelKey);
    emit q->greetingEnded();
}

void LobbySession::Private::featuresReceived(const LobbyLine& line)
{
    // A 005 without usable marks keeps the marks already known.
    if (std::optional<QString> marks = nickMarksFromFeatures(line.params))
        nickMarks = std::move(*marks);
}

void LobbySession::Private::loginRefused(LoginRefusal why, LobbyEndKind kind)
{
    // Emitted before endConnection, so listeners learn the reason before disconnected arrives.
    emit q->nickRefused(why);
    endConnection({kind, QString()});
}
