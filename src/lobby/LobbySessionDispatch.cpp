// The dispatcher: every line from the lobby server, in arrival order, turned into the chat
// view's text and the session's signals.
#include "LobbySessionPrivate.h"

#include "common/Config.h"
#include "games/GameNotices.h"
#include "lobby/LobbyReplies.h"
#include "lobby/WordFunctions.h"

void LobbySession::Private::act(const LobbyLine& line, LobbyCommand command, const HostFacts& facts)
{
    switch (command) {
    case LobbyCommand::Kick: kickReceived(line); return;
    case LobbyCommand::Notice: noticeReceived(line, facts); return;
    case LobbyCommand::Privmsg: privmsgReceived(line); return;
    case LobbyCommand::Join: joinReceived(line, facts); return;
    case LobbyCommand::Quit:
        show(QStringLiteral("* ") + line.prefixNick + QStringLiteral(" has quit"), ChatLineKind::Event);
        emit q->userLeft(line.prefixNick, UserLeaving::Quit);
        return;
    case LobbyCommand::Nick: {
        // The game list keeps the old nick: its games age out under it.
        const QString newNick = processParam(line.params);
        show(QStringLiteral("* ") + line.prefixNick + QStringLiteral(" is now known as ") + newNick, ChatLineKind::Event);
        emit q->userRenamed(line.prefixNick, newNick);
        return;
    }
    case LobbyCommand::Part:
        show(QStringLiteral("* ") + line.prefixNick + QStringLiteral(" has left"), ChatLineKind::Event);
        emit q->userLeft(line.prefixNick, UserLeaving::Part);
        return;
    case LobbyCommand::Isupport005: featuresReceived(line); return;
    case LobbyCommand::Names353: namesReceived(line); return;
    // A server without a MOTD ends its greeting with 422 instead of 376.
    case LobbyCommand::EndOfMotd376:
    case LobbyCommand::NoMotd422: greetingEnded(); return;
    case LobbyCommand::ChannelFull471:
    case LobbyCommand::InviteOnly473:
    case LobbyCommand::BadChannelKey475:
        loginRefused(QStringLiteral("Server is being updated.  Try connecting again or check ") + config::communityDomain() +
                         QStringLiteral(" for information."),
                     LobbyEndKind::Refused);
        return;
    case LobbyCommand::Banned474: loginRefused(QStringLiteral("Your IP address is banned"), LobbyEndKind::Refused); return;
    case LobbyCommand::BadNick432:
    case LobbyCommand::NickInUse433:
        loginRefused(QStringLiteral("<!> Your name is either in use or contains illegal characters."),
                     command == LobbyCommand::NickInUse433 ? LobbyEndKind::NickInUse : LobbyEndKind::NickInvalid);
        return;
    case LobbyCommand::Who352: whoReplyReceived(line, facts); return;
    case LobbyCommand::NoNickGiven431:
    case LobbyCommand::Ping:
    case LobbyCommand::Error:
    case LobbyCommand::Other: return;
    }
}

void LobbySession::Private::kickReceived(const LobbyLine& line)
{
    const QString victim = kickedNick(line.params);
    if (victim == login.nick) {
        const QString reason = kickReason(line.params);
        show(QStringLiteral("You were kicked ( ") + reason + QStringLiteral(" )"), ChatLineKind::Error);
        emit q->kickedOut(reason);
        endConnection({LobbyEndKind::Kicked, reason});
        return;
    }
    show(QStringLiteral("* ") + victim + QStringLiteral(" was wasted"), ChatLineKind::Event);
    emit q->userLeft(victim, UserLeaving::Kick);
}

void LobbySession::Private::noticeReceived(const LobbyLine& line, const HostFacts& facts)
{
    switch (classifyNotice(line.params)) {
    case NoticeKind::Join:
    case NoticeKind::JoinBehindRouter: {
        const bool behindRouter = classifyNotice(line.params) == NoticeKind::JoinBehindRouter;
        show(joinNoticeChatText(line.prefixNick, behindRouter), ChatLineKind::Event);
        emit q->joinNotice(line.prefixNick, behindRouter);
        return;
    }
    case NoticeKind::Close: emit q->gameClosed(line.prefixNick); return;
    case NoticeKind::PossibleAnnouncement: break;
    }
    const std::optional<Announcement> game = decodeAnnouncement(line.params);
    if (!game)
        return;
    HostFacts host = facts;
    // No answer and an answer of 0 ms both mean the ping says nothing.
    if (!host.pinged || host.pingText.isEmpty() || host.pingText == QLatin1String("0"))
        host.pingText = QStringLiteral("-");
    host.pinged = true;
    emit q->announcement(line.prefixNick, *game, host);
}

void LobbySession::Private::privmsgReceived(const LobbyLine& line)
{
    if (const std::optional<ReceivedChat> chat = receivedChat(line, login.channel, login.nick))
        show(chat->text, chat->inChannel ? ChatLineKind::Channel : ChatLineKind::Private);
}

void LobbySession::Private::joinReceived(const LobbyLine& line, const HostFacts& facts)
{
    const bool self = line.prefixNick == login.nick;
    HostFacts joiner = facts;
    if (self) {
        // Nobody pings themselves: the address is what the server saw.
        joiner.pinged = false;
        joiner.pingText = QStringLiteral("-");
        show(QStringLiteral("The server detected your IP address as ") + joiner.address, ChatLineKind::Info);
    } else if (!joiner.pinged || joiner.pingText.isEmpty()) {
        joiner.pingText = QStringLiteral("-");
    }
    show(QStringLiteral("* ") + line.prefixNick + QStringLiteral(" has joined ( ") + joiner.pingText + QStringLiteral(" )"),
         ChatLineKind::Event);
    emit q->userJoined(line.prefixNick, joiner, self);
}

void LobbySession::Private::namesReceived(const LobbyLine& line)
{
    emit q->namesReceived(namesInReply(line.params, nickMarks));
    if (loginShown)
        return;
    show(QStringLiteral("Login complete."), ChatLineKind::Info);
    loginShown = true;
    emit q->loginComplete();
}

void LobbySession::Private::greetingEnded()
{
    timLogin->stop();
    q->send(QStringLiteral("MODE ") + login.nick + QStringLiteral(" -x"));
    q->send(QStringLiteral("JOIN ") + login.channel + QLatin1Char(' ') + login.channelKey);
    emit q->greetingEnded();
}

void LobbySession::Private::featuresReceived(const LobbyLine& line)
{
    if (std::optional<QString> marks = nickMarksFromFeatures(line.params))
        nickMarks = std::move(*marks);
}

void LobbySession::Private::whoReplyReceived(const LobbyLine& line, const HostFacts& facts)
{
    // Own nick, channel, user, host, server, nick, ...
    QString params = line.params;
    QStringList words;
    for (int i = 0; i < 6 && !params.isEmpty(); ++i) {
        words << processParam(params);
        params = processRest(params);
    }
    if (words.size() < 6)
        return; // a reply too short to name a host and a nick
    emit q->whoReply(words.at(5), words.at(3), facts);
}

void LobbySession::Private::loginRefused(const QString& why, LobbyEndKind kind)
{
    show(why, ChatLineKind::Error);
    emit q->nickRefused();
    endConnection({kind, QString()});
}
