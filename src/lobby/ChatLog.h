#pragma once
#include <QString>
#include <QStringView>

// The text of the chat view: every line ends with CR LF, and before each new line a text over
// the cap is cut to its last `cap` characters (without looking for a line boundary).
//
// A chat flood appends thousands of lines a second, so an append must not move the whole text:
// the cut only advances a start offset, and the characters before it are dropped in one move
// once they outnumber the cap (each character is moved at most once more after it was added).
// The log also counts what a view that shows each CR LF as one line break holds, so the view
// can be trimmed by position without reading its text back.
class ChatLog {
public:
    static constexpr qsizetype DefaultCap = 65000;
    explicit ChatLog(qsizetype cap = DefaultCap) : cap_(cap) {}

    // Appends one line; returns how many characters were cut from the front first (0: none).
    qsizetype append(const QString& line);

    // The whole text. The reference holds until the next append or clear.
    const QString& text() const;
    qsizetype size() const { return buffer_.size() - start_; }
    // The last `count` characters of the text (all of it when it is shorter).
    QStringView tail(qsizetype count) const;
    // The length of the text with every CR LF counted as one character.
    qsizetype shownSize() const { return size() - lineBreakPairs_; }

    // Characters appended since the last call (all lines with their CR LF, cut or not), for a
    // view that takes the new text in batches.
    qsizetype takeAppendedCount();

    void clear();

private:
    void cutFront(qsizetype count);

    qsizetype cap_;
    // The text is buffer_ from start_ on; compacting moves it to the front (a logical no-op,
    // hence mutable: text() compacts so that it can hand out a plain string).
    mutable QString buffer_;
    mutable qsizetype start_ = 0;
    qsizetype lineBreakPairs_ = 0; // CR LF pairs in the text
    qsizetype appended_ = 0;
};

// Stamps put before chat lines: the local time of day in the user's own time format, hours,
// minutes and seconds. The format is worked out once; a stamp is made anew only when the
// second changes, so a flood of lines costs one clock read each.
class ChatTimeStamp {
public:
    ChatTimeStamp();
    QString now();

private:
    QString format_;
    qint64 second_ = -1;
    QString stamp_;
};

// One stamp of the current time (see ChatTimeStamp).
QString chatTimeStamp();
