#include "LineReader.h"

#include "common/AnsiCodePage.h"

#include <algorithm>
#include <cstring>

void LineReader::append(const QByteArray& bytes)
{
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    while (at < end) {
        const char* lf = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* const pieceEnd = lf ? lf : end;
        // Past the ceiling the rest of the line is only skipped: a line of many megabytes costs
        // no more than finding its end.
        if (current_.size() >= MaxLineLength && at < pieceEnd) {
            // CRs are dropped anyway: a line that only has its CR past the ceiling is whole.
            if (std::any_of(at, pieceEnd, [](char c) { return c != '\r'; }))
                currentCut_ = true;
            at = pieceEnd;
        }
        for (; at < pieceEnd; ++at) {
            if (*at == '\r')
                continue;
            if (current_.size() < MaxLineLength)
                current_.append(*at);
            else
                currentCut_ = true;
        }
        if (lf) {
            complete_.push_back(Line{fromAnsi(current_), currentCut_});
            current_.truncate(0); // keeps its room for the next line
            currentCut_ = false;
            at = lf + 1;
        }
    }
}

LineReader::Line LineReader::takeLine()
{
    Line line = std::move(complete_.front());
    complete_.pop_front();
    return line;
}

QString LineReader::pending() const { return fromAnsi(current_); }

void LineReader::clear()
{
    complete_.clear();
    current_.clear();
    currentCut_ = false;
}
