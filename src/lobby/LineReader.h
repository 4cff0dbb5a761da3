#pragma once
#include <QByteArray>
#include <QString>
#include <deque>

// Cuts the bytes received from the lobby server into lines. LF ends a line; CR is dropped
// wherever it stands; a line may arrive split over any number of reads. The bytes are
// Windows-1252 text.
//
// A line is held to MaxLineLength characters: past that the rest of it, up to its LF, is
// dropped and the line is marked as cut, so a server that never sends LF cannot make the
// program grow without end.
class LineReader {
public:
    static constexpr qsizetype MaxLineLength = 16384;

    struct Line {
        QString text;
        bool cut = false; // characters past MaxLineLength were dropped
    };

    // Takes received bytes; the lines they complete wait for takeLine().
    void append(const QByteArray& bytes);
    bool hasLine() const { return !complete_.empty(); }
    // The oldest complete line. Only call while hasLine().
    Line takeLine();
    // Complete lines not yet taken, and the bytes of the unfinished line.
    qsizetype lineCount() const { return qsizetype(complete_.size()); }
    qsizetype pendingBytes() const { return current_.size(); }
    // The characters of the unfinished line received so far.
    QString pending() const;
    // Forgets the complete lines not yet taken and the unfinished line.
    void clear();

private:
    std::deque<Line> complete_;
    QByteArray current_;
    bool currentCut_ = false;
};
