#pragma once
#include <QString>

// The text of the chat view: every line ends with CR LF, and before each new line a text over
// the cap is cut to its last `cap` characters (without looking for a line boundary), so the
// cost of every append stays bounded however long the program runs.
class ChatLog {
public:
    static constexpr qsizetype DefaultCap = 65000;
    explicit ChatLog(qsizetype cap = DefaultCap) : cap_(cap) {}

    // Appends one line; returns how many characters were cut from the front first (0: none).
    qsizetype append(const QString& line);
    const QString& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    qsizetype cap_;
    QString text_;
};

// The time stamp put before a chat line: the local time of day in the user's own time format,
// hours, minutes and seconds.
QString chatTimeStamp();
