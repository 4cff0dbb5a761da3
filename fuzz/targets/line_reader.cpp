// The reader that cuts the lobby server's bytes into lines. The server decides how its bytes
// are cut into reads, so the lines must not depend on it: the same bytes fed whole, in pieces
// of any size, or one at a time give the same lines, the same cut marks and the same
// unfinished rest, and a reference reading of the bytes agrees with all of them.
//
// Input: one byte that chooses the cutting (0xFF also repeats the rest until it passes the
// line ceiling: long inputs are slow to fuzz, so only a few take that way), then the bytes as
// received.
#include "support/FuzzCheck.h"

#include "common/AnsiCodePage.h"
#include "lobby/LineReader.h"

#include <vector>

namespace {

struct Reading {
    std::vector<LineReader::Line> lines;
    QString pending;
};

bool operator==(const Reading& a, const Reading& b)
{
    if (a.lines.size() != b.lines.size() || a.pending != b.pending)
        return false;
    for (size_t i = 0; i < a.lines.size(); ++i)
        if (a.lines[i].text != b.lines[i].text || a.lines[i].cut != b.lines[i].cut)
            return false;
    return true;
}

QString describe(const Reading& r)
{
    QString out = QStringLiteral("%1 lines").arg(r.lines.size());
    for (size_t i = 0; i < r.lines.size() && i < 8; ++i)
        out += QStringLiteral("\n  [%1]%2 %3").arg(i).arg(r.lines[i].cut ? QStringLiteral(" cut") : QString(), fuzz::shown(r.lines[i].text));
    return out + QStringLiteral("\n  pending ") + fuzz::shown(r.pending);
}

void takeAll(LineReader& reader, Reading& into)
{
    while (reader.hasLine())
        into.lines.push_back(reader.takeLine());
}

// A small generator, so one seed byte gives a whole plan of piece sizes.
struct Plan {
    quint32 state;
    quint32 next()
    {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    }
};

Reading whole(const QByteArray& bytes)
{
    LineReader reader;
    reader.append(bytes);
    Reading r;
    takeAll(reader, r);
    r.pending = reader.pending();
    return r;
}

// Pieces of 0 to 300 bytes, with the lines sometimes taken between reads and sometimes left
// to pile up: when they are taken must not matter either.
Reading inPieces(const QByteArray& bytes, quint8 seed)
{
    Plan plan{seed * 2654435761u + 1};
    LineReader reader;
    Reading r;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const quint32 roll = plan.next();
        qsizetype length = (roll % 4 == 0) ? qsizetype(roll % 7) : qsizetype(roll % 301);
        length = qMin(length, bytes.size() - at);
        reader.append(bytes.mid(at, length));
        at += length;
        if (plan.next() % 3 == 0)
            takeAll(reader, r);
    }
    takeAll(reader, r);
    r.pending = reader.pending();
    return r;
}

Reading byteByByte(const QByteArray& bytes)
{
    LineReader reader;
    Reading r;
    for (char b : bytes) {
        reader.append(QByteArray(1, b));
        takeAll(reader, r);
    }
    r.pending = reader.pending();
    return r;
}

// What the bytes mean, read the plainest way.
Reading reference(const QByteArray& bytes)
{
    Reading r;
    QByteArray line;
    bool cut = false;
    for (char b : bytes) {
        if (b == '\n') {
            r.lines.push_back({fromAnsi(line), cut});
            line.clear();
            cut = false;
        } else if (b != '\r') {
            if (line.size() < LineReader::MaxLineLength)
                line.append(b);
            else
                cut = true;
        }
    }
    r.pending = fromAnsi(line);
    return r;
}

void checkLines(const Reading& r)
{
    for (const LineReader::Line& line : r.lines) {
        FUZZ_CHECK(line.text.size() <= LineReader::MaxLineLength, fuzz::shown(line.text));
        FUZZ_CHECK(!line.cut || line.text.size() == LineReader::MaxLineLength, fuzz::shown(line.text));
        FUZZ_CHECK(!line.text.contains(QLatin1Char('\n')) && !line.text.contains(QLatin1Char('\r')), fuzz::shown(line.text));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 control = data[0];
    QByteArray bytes = fuzz::rawBytes(data + 1, size - 1);
    if (control == 0xFF && !bytes.isEmpty()) {
        // Long lines are where the ceiling and the cut mark live.
        QByteArray longer;
        while (longer.size() <= LineReader::MaxLineLength + 64)
            longer += bytes;
        bytes = longer;
    }

    const Reading expected = reference(bytes);
    checkLines(expected);
    const Reading atOnce = whole(bytes);
    FUZZ_CHECK(atOnce == expected, QStringLiteral("whole: ") + describe(atOnce) + QStringLiteral("\nreference: ") + describe(expected));
    const Reading pieces = inPieces(bytes, control);
    FUZZ_CHECK(pieces == expected, QStringLiteral("pieces: ") + describe(pieces) + QStringLiteral("\nreference: ") + describe(expected));
    if (bytes.size() <= 256) { // one read per byte costs an allocation each: short inputs only
        const Reading single = byteByByte(bytes);
        FUZZ_CHECK(single == expected, QStringLiteral("bytes: ") + describe(single) + QStringLiteral("\nreference: ") + describe(expected));
    }

    // After clear() nothing of the earlier bytes may reach the next line.
    LineReader reader;
    reader.append(bytes.left(300));
    reader.clear();
    FUZZ_CHECK(!reader.hasLine() && reader.pending().isEmpty(), describe(atOnce));
    reader.append(QByteArrayLiteral("x\r\n"));
    FUZZ_CHECK(reader.hasLine() && reader.takeLine().text == QLatin1String("x") && !reader.hasLine(), describe(atOnce));
    return 0;
}
