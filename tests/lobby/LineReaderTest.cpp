/*
 * Checks how bytes from the server become lines. append buffers bytes, hasLine and takeLine hand
 * out finished lines with a cut flag, pending shows the unfinished rest and clear drops
 * everything. Lines end at LF, every CR is dropped, text is read as Windows-1252, and a line is
 * cut at MaxLineLength while its rest up to the LF is discarded.
 */
#include "lobby/LineReader.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Feeds the pieces one after the other and collects every line that comes out.
QStringList linesOf(LineReader& reader, const QList<QByteArray>& pieces)
{
    // Draining after each piece shows that lines split across reads still come out whole.
    QStringList lines;
    for (const QByteArray& piece : pieces) {
        reader.append(piece);
        while (reader.hasLine())
            lines << reader.takeLine().text;
    }
    return lines;
}
} // namespace

TEST(LineReader, CutsLinesAtLfAndDropsEveryCr)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        QStringList lines;
        QString pending;
    };
    // As traced here, "ab\rcd\r\n" drops both CRs to give "abcd". "partial\r" has no LF, so
    // nothing comes out and pending is "partial" without its CR.
    const Case cases[] = {
        {"split over two reads", {":a", "bc PRIVMSG #l :hi\r\n"}, {":abc PRIVMSG #l :hi"}, {}},
        {"one byte at a time", {"P", "I", "N", "G", "\r", "\n"}, {"PING"}, {}},
        {"CR inside a line joins its sides", {"ab\rcd\r\n"}, {"abcd"}, {}},
        {"two LFs: the line, then an empty line", {"x\n\n"}, {"x", ""}, {}},
        {"LF alone is an empty line", {"\n"}, {""}, {}},
        {"bare LF ends lines too", {"a\nb\n"}, {"a", "b"}, {}},
        {"no LF yet: nothing", {"partial\r"}, {}, "partial"},
        {"the rest waits for the next read", {"one\r\ntw"}, {"one"}, "tw"},
    };
    for (const Case& c : cases) {
        LineReader reader;
        EXPECT_EQ(linesOf(reader, c.pieces), c.lines) << c.name;
        EXPECT_EQ(reader.pending(), c.pending) << c.name;
    }
}

TEST(LineReader, ReadsWindows1252Text)
{
    LineReader reader;
    // The expected text shows these bytes read as Windows-1252, where 0x80 and 0x93 to 0x94 are
    // printable characters rather than control codes.
    reader.append(QByteArray("caf\xe9 \x80 \x93q\x94\r\n"));
    ASSERT_TRUE(reader.hasLine());
    EXPECT_EQ(reader.takeLine().text, QString::fromUtf8("café € “q”"));
}

TEST(LineReader, CutsAnOverlongLineAndDropsItsRestUpToTheLf)
{
    const qsizetype max = LineReader::MaxLineLength;
    LineReader reader;
    // Exactly at the limit (CRs do not count): whole.
    reader.append(QByteArray(max, 'a') + "\r\n");
    LineReader::Line atLimit = reader.takeLine();
    EXPECT_EQ(atLimit.text.size(), max);
    EXPECT_FALSE(atLimit.cut);

    // One over, arriving in many reads: cut to the limit; the next line is untouched.
    for (int i = 0; i < 20; ++i)
        reader.append(QByteArray(1000, char('b' + i % 2)));
    // Twenty reads of 1000 bytes alternate between 'b' and 'c'. With no LF, no line is ready.
    EXPECT_FALSE(reader.hasLine());
    EXPECT_EQ(reader.pending().size(), max); // memory stays bounded while the LF is missing
    // "tail" and anything else past the limit is discarded up to the LF. The following line must
    // come through whole.
    reader.append("tail\r\nnext line\r\n");
    LineReader::Line cut = reader.takeLine();
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.text.size(), max);
    // The kept part is the start of the line, so the first 1000 'b's and 1000 'c's survive.
    EXPECT_TRUE(cut.text.startsWith(QString(1000, u'b') + QString(1000, u'c')));
    ASSERT_TRUE(reader.hasLine());
    LineReader::Line next = reader.takeLine();
    EXPECT_EQ(next.text, QStringLiteral("next line"));
    EXPECT_FALSE(next.cut);
}

TEST(LineReader, ClearForgetsCompleteAndUnfinishedLines)
{
    LineReader reader;
    reader.append("one\ntwo\nthr");
    // clear drops both complete lines and the unfinished "thr", so "ee\n" gives only "ee".
    reader.clear();
    EXPECT_FALSE(reader.hasLine());
    reader.append("ee\n");
    EXPECT_EQ(reader.takeLine().text, QStringLiteral("ee"));
}
