#include "ChatViewWriter.h"

#include "lobby/ChatLog.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
// The view shows each CR LF of the log as one line break.
QString forDisplay(QStringView text)
{
    QString shown = text.toString();
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}
} // namespace

ChatViewWriter::ChatViewWriter(QPlainTextEdit& view, ChatLog& log, QObject* parent)
    : QObject(parent)
    , view_(view)
    , log_(log)
{
    view_.setUndoRedoEnabled(false);
}

void ChatViewWriter::lineAdded()
{
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &ChatViewWriter::flush, Qt::QueuedConnection);
}

void ChatViewWriter::flush()
{
    flushQueued_ = false;
    const qsizetype added = log_.takeAppendedCount();
    if (added == 0)
        return;
    const qsizetype kept = log_.size();
    // New lines always start after a line end, so their display form is the view's new end.
    const QString fresh = forDisplay(log_.tail(std::min(added, kept)));

    QTextDocument& document = *view_.document();
    QTextCursor edit(&document);
    edit.beginEditBlock();
    if (added >= kept) {
        // More arrived than the cap keeps: the view becomes the log's text as a whole.
        edit.select(QTextCursor::Document);
    } else {
        const qsizetype shown = document.characterCount() - 1; // less the closing block end
        const qsizetype drop = std::clamp<qsizetype>(shown + fresh.size() - log_.shownSize(), 0, shown);
        if (drop > 0) {
            edit.setPosition(0);
            edit.setPosition(int(drop), QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
        edit.movePosition(QTextCursor::End);
    }
    edit.insertText(fresh);
    edit.endEditBlock();

    QTextCursor caret = view_.textCursor();
    caret.movePosition(QTextCursor::End);
    view_.setTextCursor(caret);
    view_.verticalScrollBar()->setValue(view_.verticalScrollBar()->maximum());
}
