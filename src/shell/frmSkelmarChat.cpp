// The chat view, the way out to the lobby server, and the error trap that reports through both.
#include "frmSkelmar.h"

#include "ChatViewWriter.h"
#include "lobby/LobbySession.h"
#include "settings/Settings.h"

#include <QPlainTextEdit>

void frmSkelmar::displaychat(const QString& Msg)
{
    ++displayDepth_;
    try {
        // In most runs this is the settings' first read: they load here.
        const bool stamped = settings_.timeStamps();
        showChatLine(stamped ? chatTimeStamp() + QStringLiteral(" - ") + Msg : Msg);
    } catch (const AppError& e) {
        const QString report = QStringLiteral("error during display chat: %1 %2").arg(e.number()).arg(e.description());
        if (displayDepth_ == 1) {
            reportError(report);
        } else {
            // The report itself failed the same way: show both lines plainly rather than loop.
            showChatLine(report);
            showChatLine(Msg);
        }
    }
    --displayDepth_;
}

void frmSkelmar::showChatLine(const QString& line)
{
    chat_.append(line);
    if (!chatView_)
        chatView_ = new ChatViewWriter(*txtChat, chat_, this);
    chatView_->lineAdded();
}

void frmSkelmar::send(const QString& Msg) { session_->send(Msg); }

bool frmSkelmar::trapped(const QString& whatFailed, const std::function<void()>& handler, ErrorWording wording,
                         ErrorReach reach)
{
    try {
        handler();
        return true;
    } catch (const AppError& e) {
        const QString text = errorReportText(whatFailed, e, wording);
        if (reach == ErrorReach::ChatAndLobby)
            reportError(text);
        else
            displaychat(text);
        return false;
    }
}

void frmSkelmar::reportError(const QString& text)
{
    displaychat(text);
    sendReport(text);
}

void frmSkelmar::sendReport(const QString& text) { session_->sendReport(text); }
