// Reading and writing regedit files: what each kind of line means, which files are refused
// and why, and that no input, however mangled, crashes or runs away with memory.
#include "RegistryTestSupport.h"

#include "settings/RegeditFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace registrytest;

namespace {

// Builds a little-endian UTF-16 file: the FF FE byte order mark, then each UTF-16 code unit as its
// low byte followed by its high byte. For example, "A" (0x0041) becomes 41 00 and "é" (0x00E9)
// becomes E9 00. Characters beyond 0xFFFF arrive as two code units, because iterating a QString
// yields code units.
QByteArray utf16File(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Finds the key under the root by its backslash path, then the named value in that key. It returns
// a copy of the value's data, or nullopt when either the key or the value is missing; the caller
// cannot tell which of the two was absent.
std::optional<RegData> valueIn(const RegistryTree& tree, qint32 root, const QString& path, const QString& name)
{
    const RegistryTree::Key* key = tree.find(root, path);
    const RegistryTree::Value* v = key ? key->value(name) : nullptr;
    return v ? std::optional<RegData>(v->data) : std::nullopt;
}

// Parses a file that must be accepted. A refusal is recorded as a non-fatal failure with the line
// and the reason. The tree is still returned so that the caller's own checks can report what is
// missing. ASSERT_TRUE cannot be used here because gtest's fatal assertions only compile in
// functions returning void.
RegistryTree parsed(const QByteArray& file)
{
    RegistryTree tree;
    regedit::ParseError error;
    EXPECT_TRUE(regedit::parse(file, tree, error)) << "line " << error.line << ": " << error.why.toStdString();
    return tree;
}

// One expected value. The path and name are read as Latin-1, so a test can spell a non-ASCII key
// name such as "Ünï" as single bytes like \xdc.
struct Expected {
    qint32 root;
    const char* path;
    const char* name;
    qint32 type;
    QByteArray bytes;
};

// Compares the data as space-separated hex dumps, so a mismatch shows exactly which byte differs.
// A missing value aborts the rest of the list through ASSERT_TRUE, since there is no data to
// compare.
void expectValues(const RegistryTree& tree, std::initializer_list<Expected> values)
{
    for (const Expected& e : values) {
        SCOPED_TRACE(std::string(e.path) + " / " + e.name);
        const std::optional<RegData> got = valueIn(tree, e.root, QString::fromLatin1(e.path), QString::fromLatin1(e.name));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->type, e.type);
        EXPECT_EQ(got->bytes.toHex(' ').toStdString(), e.bytes.toHex(' ').toStdString());
    }
}

// Covers the line kinds the parser accepts. Text values gain a trailing NUL, and an unknown escape
// such as \x is kept as a backslash and an x. A short dword like "a" is widened to 0A 00 00 00 in
// little-endian order. Spaces around the name, the "=" and the line end are tolerated. Hex data
// may continue over backslash-ended lines and end in a comma. hex(b) keeps type 11 as given,
// hex(0) with no bytes is an empty None value, and one hex digit is a whole byte. A ";" comment
// may follow a dword. Cp1252 bytes pass through unchanged, short and lowercase root names are
// accepted, and bare LF line ends work too.
TEST(RegistryRegeditFormatTest, ReadsEveryKindOfLineRegeditWrites)
{
    const RegistryTree tree = parsed(
        "REGEDIT4\r\n"
        "\r\n"
        "; written by hand\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]\r\n"
        "\"Text\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
        "\"Escapes\"=\"line\\nbreak\\rreturn \\x\"\r\n"
        "@=\"default\"\r\n"
        "\"Dword\"=dword:0000000A\r\n"
        "\"ShortDword\"=DWORD:a\r\n"
        "  \"Spaced\" = \"x\"  \r\n"
        "\"Hex\"=hex: 01 , 02,\\\r\n"
        "   03,\\\r\n"
        "  04,\r\n"
        "\"Expand\"=hex(2):25,41,25,00\r\n"
        "\"Multi\"=hex(7):61,00,62,00,00\r\n"
        "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\r\n"
        "\"Empty\"=hex(0):\r\n"
        "\"OneDigit\"=hex:f\r\n"
        "\"Commented\"=dword:00000001 ; one\r\n"
        "\"Cp1252\"=\"caf\xe9 \x80\"\r\n"
        "[HKLM\\Short]\n"
        "\"a\"=\"1\"\n"
        "[hkcu\\lower case]\n"
        "[HKEY_CLASSES_ROOT\\.skg]\n"
        "@=\"Skelmar.Game\"\n");
    const qint32 lm = hkey::LocalMachine;
    expectValues(tree, {
        {lm, "SOFTWARE\\Skelmar", "Text", regtype::Sz, QByteArray("a \"quoted\" C:\\path\0", 19)},
        {lm, "SOFTWARE\\Skelmar", "Escapes", regtype::Sz, QByteArray("line\nbreak\rreturn \\x\0", 21)},
        {lm, "SOFTWARE\\Skelmar", "", regtype::Sz, QByteArray("default\0", 8)},
        {lm, "SOFTWARE\\Skelmar", "Dword", regtype::Dword, bytesOf({0x0a, 0, 0, 0})},
        {lm, "SOFTWARE\\Skelmar", "ShortDword", regtype::Dword, bytesOf({0x0a, 0, 0, 0})},
        {lm, "SOFTWARE\\Skelmar", "Spaced", regtype::Sz, QByteArray("x\0", 2)},
        {lm, "SOFTWARE\\Skelmar", "Hex", regtype::Binary, bytesOf({1, 2, 3, 4})},
        {lm, "SOFTWARE\\Skelmar", "Expand", regtype::ExpandSz, QByteArray("%A%\0", 4)},
        {lm, "SOFTWARE\\Skelmar", "Multi", regtype::MultiSz, QByteArray("a\0b\0\0", 5)},
        {lm, "SOFTWARE\\Skelmar", "Qword", 11, bytesOf({1, 2, 3, 4, 5, 6, 7, 8})},
        {lm, "SOFTWARE\\Skelmar", "Empty", regtype::None, QByteArray()},
        {lm, "SOFTWARE\\Skelmar", "OneDigit", regtype::Binary, bytesOf({0x0f})},
        {lm, "SOFTWARE\\Skelmar", "Commented", regtype::Dword, bytesOf({1, 0, 0, 0})},
        {lm, "SOFTWARE\\Skelmar", "Cp1252", regtype::Sz, QByteArray("caf\xe9 \x80\0", 7)},
        {lm, "Short", "a", regtype::Sz, QByteArray("1\0", 2)},
        {hkey::ClassesRoot, ".skg", "", regtype::Sz, QByteArray("Skelmar.Game\0", 13)},
    });
    // "[hkcu\lower case]" is found as "Lower Case", so key lookup ignores case. A key line without
    // values still creates the key.
    EXPECT_TRUE(tree.find(hkey::CurrentUser, QStringLiteral("Lower Case")));
}

// Deletions run in file order against what earlier lines built. "[-HKLM\A\B]" removes B together
// with its subkey C. Lines like "Z"=- and @=- remove a value (matched without regard to case) and
// the default value. Deleting a value or key that never existed is not an error.
TEST(RegistryRegeditFormatTest, DeletionLinesAreAppliedInOrder)
{
    const RegistryTree tree = parsed(
        "REGEDIT4\r\n"
        "[HKLM\\A\\B\\C]\r\n"
        "\"x\"=\"1\"\r\n"
        "[HKLM\\A\\Keep]\r\n"
        "\"y\"=\"1\"\r\n"
        "\"z\"=\"2\"\r\n"
        "@=\"d\"\r\n"
        "[-HKLM\\A\\B]\r\n"
        "\"ignored\"=\"1\"\r\n"
        "[HKLM\\a\\keep]\r\n"
        "\"Z\"=-\r\n"
        "@=-\r\n"
        "\"never there\"=-\r\n"
        "[-HKLM\\Never\\There]\r\n"
        "[-HKLM]\r\n");
    // A survives even though "[-HKLM]" comes last, so a deletion line naming only a root does not
    // wipe the root's subkeys.
    EXPECT_TRUE(tree.find(hkey::LocalMachine, QStringLiteral("A")));
    EXPECT_FALSE(tree.find(hkey::LocalMachine, QStringLiteral("A\\B"))) << "a deleted key takes its subkeys along";
    const RegistryTree::Key* keep = tree.find(hkey::LocalMachine, QStringLiteral("A\\Keep"));
    ASSERT_TRUE(keep);
    // Only "y" remains: "z" went through "Z"=- and the default through @=-, while the key was
    // reopened under a different case.
    ASSERT_EQ(keep->values().size(), 1u);
    EXPECT_EQ(keep->values()[0].name, QStringLiteral("y"));
}

// In version 5 files read as UTF-16, text reaches the tree as single ANSI bytes. "é" becomes E9,
// and "☃", which has no such byte, becomes "?". hex(2), hex(7) and hex(1) data are read as UTF-16
// and narrowed the same way. For example, 41 00 ac 20 00 00 becomes "A", 0x80 (the cp1252 euro),
// NUL. For "Odd", the trailing lone byte 42 is dropped and no terminator is added, giving just
// "A". Binary and dword data are left as written.
TEST(RegistryRegeditFormatTest, Version5FilesInUtf16HandOverStringsAsAnsiBytes)
{
    const RegistryTree tree = parsed(utf16File(QStringLiteral(
        u"Windows Registry Editor Version 5.00\r\n"
        u"\r\n"
        u"[HKEY_CURRENT_USER\\Software\\Ünï]\r\n"
        u"\"Name\"=\"café ☃\"\r\n"
        u"\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
        u"\"Multi\"=hex(7):61,00,00,00,e9,00,00,00,00,00\r\n"
        u"\"Sz\"=hex(1):41,00,ac,20,00,00\r\n"
        u"\"Odd\"=hex(1):41,00,42\r\n"
        u"\"Binary\"=hex:01,00\r\n"
        u"\"Dword\"=dword:ffffffff\r\n")));
    const qint32 cu = hkey::CurrentUser;
    expectValues(tree, {
        {cu, "Software\\\xdcn\xef", "Name", regtype::Sz, QByteArray("caf\xe9 ?\0", 7)},
        {cu, "Software\\\xdcn\xef", "Expand", regtype::ExpandSz, QByteArray("%A%\0", 4)},
        {cu, "Software\\\xdcn\xef", "Multi", regtype::MultiSz, QByteArray("a\0\xe9\0\0", 5)},
        {cu, "Software\\\xdcn\xef", "Sz", regtype::Sz, QByteArray("A\x80\0", 3)},
        {cu, "Software\\\xdcn\xef", "Odd", regtype::Sz, QByteArray("A")},
        {cu, "Software\\\xdcn\xef", "Binary", regtype::Binary, bytesOf({1, 0})},
        {cu, "Software\\\xdcn\xef", "Dword", regtype::Dword, bytesOf({0xff, 0xff, 0xff, 0xff})},
    });

    // An ASCII file with the version 5 header still treats hex(2) data as UTF-16, so 41 00 00 00
    // narrows to "A\0". The header decides this, not the file's encoding.
    const RegistryTree plain = parsed("Windows Registry Editor Version 5.00\r\n[HKCU\\A]\r\n\"e\"=hex(2):41,00,00,00\r\n");
    expectValues(plain, {{cu, "A", "e", regtype::ExpandSz, QByteArray("A\0", 2)}});
}

struct RefusedCase {
    const char* label;
    QByteArray file;
    int line;
    QString why;
};

TEST(RegistryRegeditFormatTest, FilesThatAreNotRegistryFilesAreRefusedWithTheLineAndTheReason)
{
    const QByteArray head("REGEDIT4\r\n[HKLM\\A]\r\n");
    const RefusedCase cases[] = {
        {"wrong header", "REGEDIT5\r\n", 1,
         QStringLiteral("it does not begin with \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\"")},
        {"header not first", "\r\nREGEDIT4\r\n", 1,
         QStringLiteral("it does not begin with \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\"")},
        {"value before a key", "REGEDIT4\r\n\"a\"=\"1\"\r\n", 2, QStringLiteral("a value comes before the first key")},
        {"unclosed key", "REGEDIT4\r\n[HKLM\\A\r\n", 2, QStringLiteral("a key line lacks its closing \"]\"")},
        {"unknown root", "REGEDIT4\r\n[HKEY_NOWHERE\\A]\r\n", 2, QStringLiteral("\"HKEY_NOWHERE\" is not a root key")},
        {"empty key name", "REGEDIT4\r\n[HKLM\\A\\\\B]\r\n", 2, QStringLiteral("the key path has an empty key name")},
        {"key name too long", "REGEDIT4\r\n[HKLM\\" + QByteArray(256, 'k') + "]\r\n", 2,
         QStringLiteral("a key name is longer than 255 characters")},
        {"too deep", "REGEDIT4\r\n[HKLM\\" + QByteArrayList(513, "d").join('\\') + "]\r\n", 2,
         QStringLiteral("the key path is more than 512 keys deep")},
        {"value name too long", head + "\"" + QByteArray(16384, 'n') + "\"=\"1\"\r\n", 3,
         QStringLiteral("a value name is longer than 16383 characters")},
        {"line break in a value name", head + "\"a\\nb\"=\"1\"\r\n", 3,
         QStringLiteral("a value name holds a line break or a NUL character")},
        {"unclosed name", head + "\"a\r\n", 3, QStringLiteral("a value name lacks its closing quote")},
        {"no equals sign", head + "\"a\" \"1\"\r\n", 3, QStringLiteral("a value line lacks its \"=\"")},
        {"unclosed text", head + "\"a\"=\"open\r\n", 3, QStringLiteral("a text value lacks its closing quote")},
        {"text after text", head + "\"a\"=\"x\" y\r\n", 3, QStringLiteral("something follows a text value's closing quote")},
        {"dword too long", head + "\"a\"=dword:123456789\r\n", 3, QStringLiteral("a dword value is not 1 to 8 hex digits")},
        {"dword empty", head + "\"a\"=dword:\r\n", 3, QStringLiteral("a dword value is not 1 to 8 hex digits")},
        {"dword not hex", head + "\"a\"=dword:xyz\r\n", 3, QStringLiteral("a dword value is not 1 to 8 hex digits")},
        {"not a byte", head + "\"a\"=hex:0g\r\n", 3, QStringLiteral("hex data holds something that is not a byte")},
        {"byte too wide", head + "\"a\"=hex:123\r\n", 3, QStringLiteral("hex data holds something that is not a byte")},
        {"empty byte", head + "\"a\"=hex:01,,02\r\n", 3, QStringLiteral("hex data holds something that is not a byte")},
        {"unclosed type", head + "\"a\"=hex(2:01\r\n", 3, QStringLiteral("a hex(N) type is not 1 to 8 hex digits")},
        {"empty type", head + "\"a\"=hex():01\r\n", 3, QStringLiteral("a hex(N) type is not 1 to 8 hex digits")},
        {"type too wide", head + "\"a\"=hex(123456789):01\r\n", 3, QStringLiteral("a hex(N) type is not 1 to 8 hex digits")},
        {"hex without colon", head + "\"a\"=hex 01\r\n", 3, QStringLiteral("hex data lacks its \":\"")},
        {"unknown data", head + "\"a\"=str:x\r\n", 3, QStringLiteral("the value's data is of no kind a registry file has")},
        {"ends inside hex", head + "\"a\"=hex:01,\\\r\n", 3, QStringLiteral("the file ends inside hex data")},
        {"stray text", head + "junk\r\n", 3, QStringLiteral("the line is neither a key, a value nor a comment")},
        {"big-endian UTF-16", QByteArray("\xFE\xFF\0R", 4), 0,
         QStringLiteral("it is written in big-endian UTF-16, which registry files never are")},
        {"half a UTF-16 character", QByteArray("\xFF\xFER\0E", 5), 0, QStringLiteral("it ends in the middle of a UTF-16 character")},
        {"line past the ceiling", "REGEDIT4\r\n;" + QByteArray(regedit::MaxLineLength + 1, 'x') + "\r\n", 2,
         QStringLiteral("the line is longer than 1048576 characters")},
        {"file past the ceiling", QByteArray(regedit::MaxFileSize + 1, ';'), 0, QStringLiteral("it is larger than 16 MiB")},
    };
    // Each case starts from a tree that already holds "Before". Checking for both "Before" and the
    // head's "A" afterwards proves that a refusal empties the tree, rather than leaving old
    // content or a partial parse.
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        RegistryTree tree;
        ASSERT_EQ(tree.create(hkey::LocalMachine, QStringLiteral("Before")), regstatus::Ok);
        regedit::ParseError error;
        EXPECT_FALSE(regedit::parse(c.file, tree, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.why, c.why);
        EXPECT_FALSE(tree.find(hkey::LocalMachine, QStringLiteral("Before"))) << "a refused file leaves an empty tree";
        EXPECT_FALSE(tree.find(hkey::LocalMachine, QStringLiteral("A")));
    }
}

// An empty file, whitespace alone, and a bare UTF-16 byte order mark are all accepted as empty
// registries, even though none of them has a header line.
TEST(RegistryRegeditFormatTest, BlankFilesAreEmptyRegistries)
{
    for (const QByteArray& blank : {QByteArray(), QByteArray(" \r\n\r\n\t"), QByteArray("\xFF\xFE", 2)}) {
        RegistryTree tree;
        regedit::ParseError error;
        EXPECT_TRUE(regedit::parse(blank, tree, error)) << error.why.toStdString();
    }
}

// A 40000-character string and a 5000-byte blob force the writer to wrap long data. The limit of
// 81 allows 80 characters plus the "\r" that stays on each line after splitting on "\n". A value
// stored directly on a root is written under a bare "[HKEY_CURRENT_USER]" line, using the full
// root name and an eight-digit lowercase dword.
TEST(RegistryRegeditFormatTest, WrittenLinesStayShortAndValuesOnTheRootItselfSurvive)
{
    RegistryTree tree;
    RegistryTree::Key* key = nullptr;
    ASSERT_EQ(tree.create(hkey::LocalMachine, QStringLiteral("SOFTWARE\\Skelmar"), &key), regstatus::Ok);
    QByteArray longText(40000, 't');
    longText.append('\0');
    key->setValue(QStringLiteral("Long"), data(regtype::Sz, longText));
    key->setValue(QStringLiteral("Blob"), data(regtype::Binary, QByteArray(5000, '\x7f')));
    tree.root(hkey::CurrentUser)->setValue(QStringLiteral("OnRoot"), data(regtype::Dword, bytesOf({1, 0, 0, 0})));

    const QByteArray file = regedit::write(tree);
    for (const QByteArray& line : file.split('\n'))
        EXPECT_LE(line.size(), 81) << line.left(40).toStdString();
    EXPECT_TRUE(file.contains("\r\n[HKEY_CURRENT_USER]\r\n\"OnRoot\"=dword:00000001\r\n"));

    // Reading the written file back must give the same data. An empty path reaches the root
    // itself, which is where "OnRoot" lives.
    const RegistryTree back = parsed(file);
    expectValues(back, {
        {hkey::LocalMachine, "SOFTWARE\\Skelmar", "Long", regtype::Sz, longText},
        {hkey::LocalMachine, "SOFTWARE\\Skelmar", "Blob", regtype::Binary, QByteArray(5000, '\x7f')},
        {hkey::CurrentUser, "", "OnRoot", regtype::Dword, bytesOf({1, 0, 0, 0})},
    });
}

// ---- mangled input ----

const QByteArray kSeedV4(
    "REGEDIT4\r\n\r\n"
    "; seed\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]\r\n"
    "\"Name\"=\"a \\\"b\\\" c\\\\d\"\r\n"
    "@=\"default\"\r\n"
    "\"Ping\"=dword:00000096\r\n"
    "\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\r\n"
    "  18,19,1a\r\n"
    "\"Exp\"=hex(2):25,54,45,4d,50,25,00\r\n"
    "\"Multi\"=hex(7):61,00,62,00,00\r\n"
    "\"Odd\"=hex(1):61,00,62\r\n"
    "[HKEY_CURRENT_USER\\Software\\dma design ltd\\gta2\\Network]\r\n"
    "\"PlayerName\"=\"caf\xe9\"\r\n"
    "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
    "\"x\"=-\r\n"
    "[HKCR\\.skg]\r\n"
    "@=\"Skelmar.Game\"\r\n\r\n");

// A small UTF-16 version 5 seed for mutation. It includes a character with no ANSI byte, wide
// hex(2) data and a continued hex line.
QByteArray seedV5()
{
    return utf16File(QStringLiteral(
        u"Windows Registry Editor Version 5.00\r\n\r\n"
        u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Skelmar]\r\n"
        u"\"Name\"=\"café ☃\"\r\n"
        u"\"Exp\"=hex(2):25,00,41,00,25,00,00,00\r\n"
        u"\"Bin\"=hex:01,02,\\\r\n  03\r\n"));
}

// Applies 1 to 8 random edits to a seed. One edit overwrites a byte, one inserts 1 to 16
// characters from "interesting", one removes up to 63 bytes, one copies up to 199 bytes of the
// file to another place, one truncates, and the last inserts a backslash line continuation.
QByteArray mangled(const QByteArray& seed, std::mt19937& rng)
{
    // sizeof minus one drops only the array's implicit terminator, so the explicit \x00 inside the
    // literal can still be picked.
    static const char interesting[] = "[]\"\\@=-;,:()\r\n \t0123456789abcdefxhHEXdword:hex(2):\xff\xfe\x00";
    // Returns a random index below n, or 0 when n is zero or less. This avoids a modulo by zero on
    // an empty array.
    const auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(rng() % quint64(n)); };
    QByteArray b = seed;
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        switch (rng() % 6) {
        case 0:
            if (!b.isEmpty())
                b[pick(b.size())] = char(rng());
            break;
        case 1: {
            QByteArray ins;
            for (int i = 0, n = 1 + int(rng() % 16); i < n; ++i)
                ins.append(interesting[pick(sizeof(interesting) - 1)]);
            b.insert(pick(b.size() + 1), ins);
            break;
        }
        case 2: {
            const qsizetype at = pick(b.size());
            // QByteArray::remove clips a count that runs past the end, so the removal needs no
            // bounds check. Likewise, mid clips the copied span in case 3.
            b.remove(at, pick(64));
            break;
        }
        case 3: {
            const qsizetype at = pick(b.size());
            b.insert(pick(b.size() + 1), b.mid(at, pick(200)));
            break;
        }
        case 4:
            // Picking from size + 1 allows truncation to the full length, which leaves the file
            // unchanged.
            b.truncate(pick(b.size() + 1));
            break;
        default:
            b.insert(pick(b.size() + 1), "\\\r\n");
            break;
        }
    }
    return b;
}

// The fixed seed makes every run mutate identically, so a failure can be reproduced from its round
// number. Every tenth round, rounds 9, 19 and so on, parses up to 2047 purely random bytes instead
// of a mutated seed.
TEST(RegistryRegeditFormatTest, MangledInputNeverCrashesAndWhatLoadsWritesBackStably)
{
    std::mt19937 rng(0x5ce1u);
    const QByteArray seeds[] = {kSeedV4, seedV5()};
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray input;
        if (round % 10 == 9) {
            input.resize(qsizetype(rng() % 2048));
            for (char& c : input)
                c = char(rng());
        } else {
            // round % 2 alternates between the version 4 and version 5 seeds on the mutated
            // rounds.
            input = mangled(seeds[round % 2], rng);
        }
        RegistryTree tree;
        regedit::ParseError error;
        // A refusal must give a reason and a line between 0 and the last line. A file with n
        // newlines has n + 1 lines.
        if (!regedit::parse(input, tree, error)) {
            EXPECT_FALSE(error.why.isEmpty());
            EXPECT_GE(error.line, 0);
            EXPECT_LE(error.line, input.count('\n') + 1);
            continue;
        }
        ++loaded;
        // Whatever was accepted is written in a form that reads back to itself.
        const QByteArray written = regedit::write(tree);
        RegistryTree again;
        ASSERT_TRUE(regedit::parse(written, again, error))
            << "line " << error.line << ": " << error.why.toStdString() << "\n" << written.toStdString();
        ASSERT_EQ(regedit::write(again), written) << "round " << round;
    }
    // At least 101 of the 3000 inputs must load; otherwise the write-back checks would barely run.
    EXPECT_GT(loaded, 100) << "the mangling should leave many inputs loadable";
}

} // namespace
