// The chat view, the way out to the lobby server, and the error trap that reports through both.
#include "frmSkelmar.h"

#include "lobby/LobbySession.h"
#include "settings/Settings.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace {
QString forDisplay(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
} // namespace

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
    const QString before = chat_.text();
    const qsizetype cut = chat_.append(line);
    QTextCursor edit(txtChat->document());
    if (cut > 0) {
        // The view shows the text with each CR LF as one line break: drop from its front what
        // the cap dropped from the text, instead of rewriting the whole view for every line.
        const QString dropped = before.left(cut);
        qsizetype shown = cut - dropped.count(QStringLiteral("\r\n"));
        if (dropped.endsWith(u'\r') && before.mid(cut, 1) == QLatin1String("\n"))
            --shown; // a CR LF split by the cut: its line break stays
        edit.movePosition(QTextCursor::Start);
        edit.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, int(shown));
        edit.removeSelectedText();
    }
    edit.movePosition(QTextCursor::End);
    edit.insertText(forDisplay(line + QStringLiteral("\r\n")));
    QTextCursor caret = txtChat->textCursor();
    caret.movePosition(QTextCursor::End);
    txtChat->setTextCursor(caret);
    txtChat->verticalScrollBar()->setValue(txtChat->verticalScrollBar()->maximum());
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
