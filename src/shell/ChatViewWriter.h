#pragma once
#include <QObject>

class ChatLog;
class QPlainTextEdit;

// Brings the chat view up to the chat log: the lines added during one turn of the event loop go
// into the view as one edit at the end of that turn, and what the log's cap cut from the front
// is cut from the view by position. A flood of lines then costs the view one layout per turn
// instead of one per line, and the view keeps no undo history (it would grow without bound).
class ChatViewWriter : public QObject {
public:
    // The view and the log must outlive the writer.
    ChatViewWriter(QPlainTextEdit& view, ChatLog& log, QObject* parent = nullptr);

    // A line went into the log: the view takes it at the end of this turn of the event loop.
    void lineAdded();
    // Takes into the view now what the log gained since the last time.
    void flush();

private:
    QPlainTextEdit& view_;
    ChatLog& log_;
    bool flushQueued_ = false;
};
