// The dispatcher: every line from the lobby server, answered and acted on in arrival order.
#include "frmSkelmar.h"

#include "common/Config.h"
#include "discovery/NameLookup.h"
#include "games/GameNotices.h"
#include "games/PingService.h"
#include "lobby/LobbyReplies.h"
#include "lobby/WordFunctions.h"

#include <QLabel>
#include <QLineEdit>
#include "games/GameListModel.h"
#include "lobby/UserListModel.h"

#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

void frmSkelmar::processCommand()
{
    try {
        admitLine(lineBuffer);
    } catch (const AppError& e) {
        reportProcessingError(e);
    }
}

void frmSkelmar::reportProcessingError(const AppError& error)
{
    displaychat(QStringLiteral("Error processing a reply from the Skelmar server: ") + error.description());
    sendReport(QStringLiteral("processing: ") + error.description() + QString::number(error.number()));
}

// A line that needs a name lookup or a ping starts them now, while it waits for its turn; the
// window stays free meanwhile, and every line behind it waits too, so what the chat shows keeps
// the order in which the server sent it.
void frmSkelmar::admitLine(const QString& line)
{
    if (const std::optional<LobbyLine> split = splitLobbyLine(line)) {
        if (const std::optional<HostQuestion> question = hostQuestionFor(*split, line)) {
            fetchHostFacts(lobbyLines_.pushWaiting(line), question->host, question->ping);
            return;
        }
    }
    lobbyLines_.pushReady(line);
    handleReadyLines();
}

// The lines that need an address (and a ping) before they can be handled. A game announcement
// (its sender's host, pinged) and a WHO reply (the host of the game to join, not pinged) ask
// here too once they are handled.
std::optional<HostQuestion> frmSkelmar::hostQuestionFor(const LobbyLine& line, const QString& rawLine) const
{
    if (line.command.toUpper() == QLatin1String("JOIN")) {
        // One's own join only shows the address the server saw; nobody pings themselves.
        return HostQuestion{joinHost(rawLine), line.prefixNick != txtNick->text()};
    }
    if (line.command.toUpper() == QLatin1String("NOTICE") && announcementNeedsHostFacts(line))
        return HostQuestion{announcerHost(rawLine), true};
    return std::nullopt;
}

void frmSkelmar::fetchHostFacts(OrderedLineQueue::Ticket ticket, const QString& host, bool ping)
{
    services_.lookup.lookup(host, &lobbyIntakeContext_, [this, ticket, ping](const QString& address) {
        if (!ping) {
            settleLine(ticket, HostFacts{address, false, QString()});
            return;
        }
        if (!lobbyLines_.isWaiting(ticket))
            return; // the connection was closed meanwhile: nobody wants the ping
        services_.ping.ping(address, &lobbyIntakeContext_, [this, ticket, address](const QString& pingText) {
            settleLine(ticket, HostFacts{address, true, pingText});
        });
    });
}

void frmSkelmar::settleLine(OrderedLineQueue::Ticket ticket, const HostFacts& facts)
{
    if (lobbyLines_.settle(ticket, facts))
        handleReadyLines();
}

void frmSkelmar::handleReadyLines()
{
    // Lines that become ready while one is being handled (its handler may wait in a nested
    // event loop) are picked up by the loop that is already running, after the current one.
    if (handlingLines_)
        return;
    handlingLines_ = true;
    const auto done = qScopeGuard([this] { handlingLines_ = false; });
    while (std::optional<OrderedLineQueue::Entry> entry = lobbyLines_.takeReady())
        handleLine(entry->line, entry->facts);
}

void frmSkelmar::handleLine(const QString& line, const HostFacts& facts)
{
    try {
        // Keep-alive first, for every line whatever its form.
        if (const std::optional<QString> pong = keepAliveAnswer(line))
            send(*pong);
        if (const std::optional<LobbyLine> split = splitLobbyLine(line))
            actOnCommand(*split, line, facts);
    } catch (const AppError& e) {
        reportProcessingError(e);
    }
}

void frmSkelmar::actOnCommand(const LobbyLine& line, const QString& rawLine, const HostFacts& facts)
{
    const QString command = line.command.toUpper();
    if (command == QLatin1String("KICK")) {
        kickReceived(line);
    } else if (command == QLatin1String("NOTICE")) {
        gameNoticeReceived(line, facts);
    } else if (command == QLatin1String("PRIVMSG")) {
        privmsgReceived(line);
    } else if (command == QLatin1String("JOIN")) {
        joinReceived(line, facts);
    } else if (command == QLatin1String("QUIT")) {
        quitReceived(line);
    } else if (command == QLatin1String("NICK")) {
        nickReceived(line);
    } else if (command == QLatin1String("PART")) {
        partReceived(line);
    } else if (command == QLatin1String("353")) {
        namesReceived(line);
    } else if (command == QLatin1String("376")) {
        greetingEnded();
    } else if (command == QLatin1String("473") || command == QLatin1String("475") || command == QLatin1String("471")) {
        displaychat(QStringLiteral("Server is being updated.  Try connecting again or check ") + config::communityDomain() +
                    QStringLiteral(" for information."));
        cmdDisconnect_Click();
    } else if (command == QLatin1String("474")) {
        displaychat(QStringLiteral("Your IP address is banned"));
        cmdDisconnect_Click();
    } else if (command == QLatin1String("432") || command == QLatin1String("433")) {
        displaychat(QStringLiteral("<!> Your name is either in use or contains illegal characters."));
        cmdDisconnect_Click();
    } else if (command == QLatin1String("352")) {
        whoReplyReceived(rawLine, facts);
    }
    // 431 and everything else: nothing to do.
}

void frmSkelmar::kickReceived(const LobbyLine& line)
{
    const QString victim = kickedNick(line.params);
    if (victim == txtNick->text()) {
        displaychat(QStringLiteral("You were kicked ( ") + kickReason(line.params) + QStringLiteral(" )"));
        cmdDisconnect_Click();
        return;
    }
    games_->removeGameOf(victim);
    displaychat(QStringLiteral("* ") + victim + QStringLiteral(" was wasted"));
    users_->removeUser(victim);
}

void frmSkelmar::privmsgReceived(const LobbyLine& line)
{
    if (const std::optional<QString> shown = chatLineFor(line, channelName, ownNick))
        displaychat(*shown);
}

void frmSkelmar::joinReceived(const LobbyLine& line, const HostFacts& facts)
{
    joinAddress = facts.address;
    if (line.prefixNick != txtNick->text()) {
        pingText = facts.pinged ? facts.pingText : QStringLiteral("-");
    } else {
        pingText = QStringLiteral("-");
        displaychat(QStringLiteral("The server detected your IP address as ") + joinAddress);
    }
    displaychat(QStringLiteral("* ") + line.prefixNick + QStringLiteral(" has joined ( ") + pingText + QStringLiteral(" )"));
    joinAttentionSignal(line.prefixNick);
    users_->addUser(line.prefixNick);
}

void frmSkelmar::quitReceived(const LobbyLine& line)
{
    games_->removeGameOf(line.prefixNick);
    displaychat(QStringLiteral("* ") + line.prefixNick + QStringLiteral(" has quit"));
    users_->removeUser(line.prefixNick);
}

void frmSkelmar::nickReceived(const LobbyLine& line)
{
    // The game list keeps the old nick: its games age out under it.
    const QString newNick = processParam(line.params);
    displaychat(QStringLiteral("* ") + line.prefixNick + QStringLiteral(" is now known as ") + newNick);
    users_->renameUser(line.prefixNick, newNick);
}

void frmSkelmar::partReceived(const LobbyLine& line)
{
    displaychat(QStringLiteral("* ") + line.prefixNick + QStringLiteral(" has left"));
    users_->removeUser(line.prefixNick);
}

void frmSkelmar::namesReceived(const LobbyLine& line)
{
    users_->addUsers(namesInReply(line.params));
    cmdHost->setEnabled(true);
    cmdChat->setEnabled(true);
    if (!loginShown)
        displaychat(QStringLiteral("Login complete."));
    loginShown = true;
}

void frmSkelmar::greetingEnded()
{
    send(QStringLiteral("MODE ") + txtNick->text() + QStringLiteral(" -x"));
    send(QStringLiteral("JOIN ") + channelName + QLatin1Char(' ') + channelKey);
    games_->startAgeing();
}

// The tray's attention signal for a user with a low ping joining while the window is
// minimized (sound, blinking icon, tooltip).
void frmSkelmar::joinAttentionSignal(const QString& nick) { alertForJoin(nick, pingText); }

// The WHO reply that follows a game chosen in the list carries the host's host name (its
// address arrives in `facts` once hostQuestionFor asks for it); the joining of that game
// starts here once it exists.
void frmSkelmar::whoReplyReceived(const QString& rawLine, const HostFacts& facts)
{
    Q_UNUSED(rawLine);
    Q_UNUSED(facts);
}
