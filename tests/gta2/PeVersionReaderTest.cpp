// The version resource reader against executables laid out by a real linker, and against
// every kind of damage a file on a user's disk may have.
#include "gta2/PeVersionReader.h"
#include "support/PeFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <random>
#ifndef Q_OS_WIN
#include "support/WithoutCapabilities.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

using pe_fixture::Machine;

namespace {

constexpr PeFileVersion version(quint16 a, quint16 b, quint16 c, quint16 d)
{
    return PeFileVersion{(quint32(a) << 16) | b, (quint32(c) << 16) | d};
}

quint32 le32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void put16(QByteArray& b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// Where the pieces of a fixture lie in its file. The .rsrc section's place comes from objdump,
// a reader that shares nothing with the code under test.
struct Layout {
    qsizetype peHeader = 0;      // "PE\0\0"
    qsizetype rsrcFile = 0;      // file offset of the resource section (its root directory)
    quint32 rsrcRva = 0;
    qsizetype rsrcSectionHeader = 0;
    qsizetype typeEntry = 0;     // the root directory's entry for RT_VERSION
    qsizetype nameEntry = 0;
    qsizetype languageEntry = 0;
    qsizetype dataEntry = 0;     // IMAGE_RESOURCE_DATA_ENTRY
    qsizetype block = 0;         // VS_VERSIONINFO
};

Layout layoutOf(const QByteArray& exe, Machine machine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.exe");
    pe_fixture::writeFile(path, exe);
    QProcess objdump;
    objdump.start(machine == Machine::I386 ? "i686-w64-mingw32-objdump" : "x86_64-w64-mingw32-objdump", {"-h", path});
    EXPECT_TRUE(objdump.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(objdump.readAllStandardOutput());
    const auto m = QRegularExpression(R"(\.rsrc\s+([0-9a-f]+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+))").match(out);
    EXPECT_TRUE(m.hasMatch()) << out.toStdString();

    Layout l;
    l.peHeader = le32(exe, 0x3C);
    const quint64 vma = m.captured(2).toULongLong(nullptr, 16);
    const quint64 imageBase = machine == Machine::I386 ? 0x400000 : 0x140000000;
    l.rsrcRva = quint32(vma - imageBase);
    l.rsrcFile = m.captured(3).toLongLong(nullptr, 16);
    const qsizetype optionalSize = quint8(exe[l.peHeader + 20]) | (quint8(exe[l.peHeader + 21]) << 8);
    const int sections = quint8(exe[l.peHeader + 6]);
    for (int i = 0; i < sections; ++i) {
        const qsizetype at = l.peHeader + 24 + optionalSize + i * 40;
        if (exe.mid(at, 6) == QByteArray(".rsrc\0", 6))
            l.rsrcSectionHeader = at;
    }
    EXPECT_NE(l.rsrcSectionHeader, 0);
    l.typeEntry = l.rsrcFile + 16;
    l.nameEntry = l.rsrcFile + (le32(exe, l.typeEntry + 4) & 0x7FFFFFFF) + 16;
    l.languageEntry = l.rsrcFile + (le32(exe, l.nameEntry + 4) & 0x7FFFFFFF) + 16;
    l.dataEntry = l.rsrcFile + le32(exe, l.languageEntry + 4);
    l.block = l.rsrcFile + (le32(exe, l.dataEntry) - l.rsrcRva);
    return l;
}

} // namespace

TEST(PeVersionReader, ReadsTheFixedFileVersionOfLinkedExecutables)
{
    struct Case {
        quint16 a, b, c, d;
        Machine machine;
    };
    const Case cases[] = {
        {9, 6, 0, 1, Machine::I386},
        {10, 30, 0, 0, Machine::I386},
        {8, 9, 0, 0, Machine::Amd64},
        {10, 5, 1234, 65535, Machine::Amd64},
        {65535, 65535, 32768, 1, Machine::I386},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "." << c.b << "." << c.c << "." << c.d << " machine " << int(c.machine));
        const QByteArray exe = pe_fixture::executableWithVersion(c.a, c.b, c.c, c.d, c.machine);
        EXPECT_EQ(pe::readFileVersion(exe), version(c.a, c.b, c.c, c.d));
    }
}

TEST(PeVersionReader, ExecutableWithoutResourcesHasNoVersion)
{
    EXPECT_EQ(pe::readFileVersion(pe_fixture::executableWithoutVersion(Machine::I386)), std::nullopt);
    EXPECT_EQ(pe::readFileVersion(pe_fixture::executableWithoutVersion(Machine::Amd64)), std::nullopt);
}

TEST(PeVersionReader, NonExecutablesHaveNoVersion)
{
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("MZ"),
        QByteArray(64, 'M'),
        QByteArray("#!/bin/sh\necho not a program\n"),
        QByteArray(4096, '\0'),
        QByteArray("MZ") + QByteArray(62, '\0'), // e_lfanew 0 points at "MZ", not "PE"
    };
    for (const QByteArray& bytes : inputs)
        EXPECT_EQ(pe::readFileVersion(bytes), std::nullopt) << bytes.left(16).toHex().constData();
}

// A name other than 1 is still read; Windows would look for 1, but a file with just one
// version resource has only one candidate.
TEST(PeVersionReader, VersionResourceUnderAnotherNameIsStillRead)
{
    QByteArray exe = pe_fixture::executableWithVersion(10, 5, 0, 0);
    const Layout l = layoutOf(exe, Machine::I386);
    put32(exe, l.nameEntry, 7);
    EXPECT_EQ(pe::readFileVersion(exe), version(10, 5, 0, 0));
}

TEST(PeVersionReader, DamagedStructuresGiveNoVersion)
{
    struct Damage {
        const char* what;
        std::function<void(QByteArray&, const Layout&)> apply;
    };
    const Damage damages[] = {
        {"type entry points back at the root directory", [](QByteArray& b, const Layout& l) { put32(b, l.typeEntry + 4, 0x80000000u); }},
        {"name entry points back at the root directory", [](QByteArray& b, const Layout& l) { put32(b, l.nameEntry + 4, 0x80000000u); }},
        {"name entry points at its own directory", [](QByteArray& b, const Layout& l) {
             put32(b, l.nameEntry + 4, le32(b, l.typeEntry + 4));
         }},
        {"language entry is a directory", [](QByteArray& b, const Layout& l) { put32(b, l.languageEntry + 4, 0x80000000u); }},
        {"language entry points far away", [](QByteArray& b, const Layout& l) { put32(b, l.languageEntry + 4, 0x7FFFFFF0u); }},
        {"type entry is a data entry", [](QByteArray& b, const Layout& l) { put32(b, l.typeEntry + 4, le32(b, l.typeEntry + 4) & 0x7FFFFFFF); }},
        {"no RT_VERSION type", [](QByteArray& b, const Layout& l) { put32(b, l.typeEntry, 3); }},
        {"type given as a name string", [](QByteArray& b, const Layout& l) { put32(b, l.typeEntry, 0x80000010u); }},
        {"root claims 65535+65535 entries", [](QByteArray& b, const Layout& l) {
             put16(b, l.rsrcFile + 12, 0xFFFF);
             put16(b, l.rsrcFile + 14, 0xFFFF);
         }},
        {"resource size 4 GiB", [](QByteArray& b, const Layout& l) { put32(b, l.dataEntry + 4, 0xFFFFFFFFu); }},
        {"resource size too small for the fixed info", [](QByteArray& b, const Layout& l) { put32(b, l.dataEntry + 4, 60); }},
        {"resource data at the top of the address space", [](QByteArray& b, const Layout& l) { put32(b, l.dataEntry, 0xFFFFFFF0u); }},
        {"resource data before every section", [](QByteArray& b, const Layout& l) { put32(b, l.dataEntry, 0x10); }},
        {"wrong signature", [](QByteArray& b, const Layout& l) { put32(b, l.block + 40, 0xFEEF04BCu); }},
        {"wrong key", [](QByteArray& b, const Layout& l) { b[l.block + 6] = 'W'; }},
        {"key without terminator", [](QByteArray& b, const Layout& l) { b[l.block + 36] = 'X'; }},
        {"value length 0", [](QByteArray& b, const Layout& l) { put16(b, l.block + 2, 0); }},
        {"block length 0", [](QByteArray& b, const Layout& l) { put16(b, l.block, 0); }},
        {"e_lfanew far past the end", [](QByteArray& b, const Layout&) { put32(b, 0x3C, 0xFFFFFFF0u); }},
        {"65535 sections", [](QByteArray& b, const Layout& l) { put16(b, l.peHeader + 6, 0xFFFF); }},
        {"no sections", [](QByteArray& b, const Layout& l) { put16(b, l.peHeader + 6, 0); }},
        {"optional header of 65535 bytes", [](QByteArray& b, const Layout& l) { put16(b, l.peHeader + 20, 0xFFFF); }},
        {"optional header too short for the resource directory", [](QByteArray& b, const Layout& l) { put16(b, l.peHeader + 20, 96); }},
        {"unknown optional header magic", [](QByteArray& b, const Layout& l) { put16(b, l.peHeader + 24, 0x107); }},
        {"only two data directories", [](QByteArray& b, const Layout& l) { put32(b, l.peHeader + 24 + 92, 2); }},
        {"no resource directory", [](QByteArray& b, const Layout& l) { put32(b, l.peHeader + 24 + 96 + 16, 0); }},
        {"resource directory outside every section", [](QByteArray& b, const Layout& l) { put32(b, l.peHeader + 24 + 96 + 16, 0xFFFFFFF8u); }},
        {"resource section's raw data past the end of the file", [](QByteArray& b, const Layout& l) { put32(b, l.rsrcSectionHeader + 20, 0xFFFFFE00u); }},
        {"resource section's raw size 4 GiB", [](QByteArray& b, const Layout& l) {
             put32(b, l.rsrcSectionHeader + 16, 0xFFFFFFFFu);
             put32(b, l.dataEntry + 4, 0x00100000u);
         }},
        {"resource section's raw size 0", [](QByteArray& b, const Layout& l) { put32(b, l.rsrcSectionHeader + 16, 0); }},
    };
    const QByteArray good = pe_fixture::executableWithVersion(9, 6, 0, 1);
    const Layout l = layoutOf(good, Machine::I386);
    ASSERT_EQ(pe::readFileVersion(good), version(9, 6, 0, 1));
    QTemporaryDir dir;
    for (const Damage& d : damages) {
        QByteArray bad = good;
        d.apply(bad, l);
        EXPECT_EQ(pe::readFileVersion(bad), std::nullopt) << d.what;
        // The same through the file reader, which must check before it allocates.
        pe_fixture::writeFile(dir.filePath("bad.exe"), bad);
        EXPECT_EQ(pe::readFileVersion(dir.filePath("bad.exe")), std::nullopt) << d.what;
    }
}

// A version resource that really is larger than the ceiling, in a file that holds all of it,
// is turned away; one of exactly the ceiling is read.
TEST(PeVersionReader, VersionResourceSizeCeiling)
{
    const QByteArray good = pe_fixture::executableWithVersion(10, 5, 0, 0);
    const Layout l = layoutOf(good, Machine::I386);
    for (const quint32 size : {pe::kMaxVersionResourceSize, pe::kMaxVersionResourceSize + 1}) {
        QByteArray big = good;
        put32(big, l.rsrcSectionHeader + 16, 0x00200000); // the section's raw data: 2 MiB
        big.resize(l.rsrcFile + 0x00200000, '\0');
        put32(big, l.dataEntry + 4, size);
        const auto expected = size <= pe::kMaxVersionResourceSize ? std::optional(version(10, 5, 0, 0)) : std::nullopt;
        EXPECT_EQ(pe::readFileVersion(big), expected) << size;
    }
}

// Each read takes only the bytes it needs, so a file cut short is readable exactly when the
// cut lies past the version block, and never before it.
TEST(PeVersionReader, FileCutShortAnywhere)
{
    for (Machine machine : {Machine::I386, Machine::Amd64}) {
        const QByteArray good = pe_fixture::executableWithVersion(10, 5, 0, 0, machine);
        const Layout l = layoutOf(good, machine);
        const qsizetype blockEnd = l.block + le32(good, l.dataEntry + 4);
        for (qsizetype cut = 0; cut <= good.size(); ++cut) {
            const auto v = pe::readFileVersion(good.left(cut));
            if (cut < blockEnd) {
                ASSERT_EQ(v, std::nullopt) << "cut at " << cut;
            } else {
                ASSERT_EQ(v, version(10, 5, 0, 0)) << "cut at " << cut;
            }
        }
    }
}

// Seeded mutations of a valid file: bytes flipped, words overwritten with extreme values,
// the file cut. A mutant may lose its version, but a version read from it must be the
// original one unless the version words themselves were hit.
TEST(PeVersionReader, RandomMutationsNeverYieldAForeignVersion)
{
    const QByteArray good = pe_fixture::executableWithVersion(10, 3, 7, 9);
    const Layout l = layoutOf(good, Machine::I386);
    const qsizetype versionWordsAt = l.block + 40 + 8;
    std::mt19937 rng(20240611);
    const quint32 extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFF, 0x10000, quint32(good.size())};
    int parsed = 0, rejected = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray m = good;
        bool versionWordsHit = false;
        const int changes = 1 + int(rng() % 6);
        for (int i = 0; i < changes; ++i) {
            // Most damage goes where the reader looks: the headers and the resource section.
            const bool inResources = rng() % 2;
            const qsizetype base = inResources ? l.rsrcFile : 0;
            const qsizetype span = inResources ? good.size() - l.rsrcFile : 0x200;
            const qsizetype at = base + qsizetype(rng() % quint32(span - 4));
            switch (rng() % 3) {
            case 0: m[at] = char(m[at] ^ (1 << (rng() % 8))); break;
            case 1: put32(m, at & ~qsizetype(3), extremes[rng() % std::size(extremes)]); break;
            case 2: m[at] = char(rng()); break;
            }
            versionWordsHit = versionWordsHit || (at + 4 > versionWordsAt && at < versionWordsAt + 8);
        }
        if (rng() % 8 == 0)
            m.truncate(qsizetype(rng() % quint32(m.size())));
        const auto v = pe::readFileVersion(m);
        if (v) {
            ++parsed;
            if (!versionWordsHit) {
                ASSERT_EQ(*v, version(10, 3, 7, 9)) << "round " << round;
            }
        } else {
            ++rejected;
        }
    }
    // Both outcomes must be common, or the mutations never reached the deeper structures.
    EXPECT_GT(parsed, 400);
    EXPECT_GT(rejected, 400);
}

class PeVersionFile : public testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(PeVersionFile, ReadsFromDiskAndReportsNoProblemForOrdinaryFiles)
{
    pe_fixture::writeFile(path("gta2.exe"), pe_fixture::executableWithVersion(10, 5, 0, 0));
    QString error;
    EXPECT_EQ(pe::readFileVersion(path("gta2.exe"), &error), version(10, 5, 0, 0));
    EXPECT_TRUE(error.isEmpty());

    // A file padded past its last section reads the same.
    pe_fixture::writeFile(path("padded.exe"), pe_fixture::executableWithVersion(9, 6, 0, 0), 1667072);
    EXPECT_EQ(pe::readFileVersion(path("padded.exe"), &error), version(9, 6, 0, 0));

    pe_fixture::writeFile(path("cut.exe"), pe_fixture::executableWithVersion(10, 5, 0, 0).left(700));
    pe_fixture::writeFile(path("empty.exe"), QByteArray());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.exe"));
    for (const char* name : {"missing.exe", "cut.exe", "empty.exe", "folder.exe"}) {
        EXPECT_EQ(pe::readFileVersion(path(name), &error), std::nullopt) << name;
        EXPECT_TRUE(error.isEmpty()) << name << ": " << error.toStdString();
    }
}

#ifndef Q_OS_WIN
// Opening a FIFO for reading waits for a writer; the reader must not even try.
TEST_F(PeVersionFile, FifoIsNotOpened)
{
    ASSERT_EQ(mkfifo(path("gta2.exe").toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(pe::readFileVersion(path("gta2.exe")), std::nullopt);
}

#endif

TEST_F(PeVersionFile, FileOverTheSizeCeilingIsNotRead)
{
    pe_fixture::writeFile(path("big.exe"), pe_fixture::executableWithVersion(10, 5, 0, 0), pe::kMaxFileSize);
    EXPECT_EQ(pe::readFileVersion(path("big.exe")), version(10, 5, 0, 0));
    // One byte more (a sparse file: no disk space is used).
    pe_fixture::writeFile(path("big.exe"), pe_fixture::executableWithVersion(10, 5, 0, 0), pe::kMaxFileSize + 1);
    EXPECT_EQ(pe::readFileVersion(path("big.exe")), std::nullopt);
}

#ifndef Q_OS_WIN
TEST_F(PeVersionFile, UnreadableFileIsReportedNotIgnored)
{
    // Root reads files whatever their permissions unless it gives up that right.
    WithoutReadOverride asAnyUser;
    ASSERT_TRUE(asAnyUser.dropped());
    pe_fixture::writeFile(path("gta2.exe"), pe_fixture::executableWithVersion(10, 5, 0, 0));
    ASSERT_EQ(chmod(path("gta2.exe").toLocal8Bit().constData(), 0), 0);
    QString error;
    EXPECT_EQ(pe::readFileVersion(path("gta2.exe"), &error), std::nullopt);
    EXPECT_TRUE(error.contains(path("gta2.exe"))) << error.toStdString();
}
#endif
