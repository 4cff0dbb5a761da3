#include "ChatLog.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
}

qsizetype ChatLog::append(const QString& line)
{
    const qsizetype over = size() - cap_;
    if (over > 0)
        cutFront(over);
    buffer_ += line;
    buffer_ += kLineEnd;
    // A pair cannot straddle the join: the text before always ends in LF (or is empty).
    lineBreakPairs_ += QStringView(line).count(kLineEnd) + 1;
    appended_ += line.size() + kLineEnd.size();
    return over > 0 ? over : 0;
}

void ChatLog::cutFront(qsizetype count)
{
    const QStringView text = QStringView(buffer_).mid(start_);
    lineBreakPairs_ -= text.left(count).count(kLineEnd);
    // A CR LF split by the cut: its LF stays, but no longer as part of a pair.
    if (count < text.size() && text.at(count - 1) == u'\r' && text.at(count) == u'\n')
        --lineBreakPairs_;
    start_ += count;
    if (start_ > cap_) {
        buffer_.remove(0, start_);
        start_ = 0;
    }
}

const QString& ChatLog::text() const
{
    if (start_ > 0) {
        buffer_.remove(0, start_);
        start_ = 0;
    }
    return buffer_;
}

QStringView ChatLog::tail(qsizetype count) const
{
    const QStringView text = QStringView(buffer_).mid(start_);
    return count >= text.size() ? text : text.right(count);
}

qsizetype ChatLog::takeAppendedCount()
{
    const qsizetype count = appended_;
    appended_ = 0;
    return count;
}

void ChatLog::clear()
{
    buffer_.clear();
    start_ = 0;
    lineBreakPairs_ = 0;
    appended_ = 0;
}

ChatTimeStamp::ChatTimeStamp()
{
    // The locale's long time format, less any time-zone name Qt adds to it.
    format_ = QLocale::system().timeFormat(QLocale::LongFormat);
    format_.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    format_ = format_.trimmed();
}

QString ChatTimeStamp::now()
{
    // The local time costs a look at the time zone (a file check) each time; the clock's
    // seconds since the epoch turn over with the local ones, and cost nothing.
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != second_) {
        stamp_ = QLocale::system().toString(QTime::currentTime(), format_);
        second_ = second;
    }
    return stamp_;
}

QString chatTimeStamp()
{
    thread_local ChatTimeStamp stamps;
    return stamps.now();
}
