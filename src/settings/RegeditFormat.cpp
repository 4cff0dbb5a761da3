/*
 * Reads a registry file into a RegistryTree and writes a tree back as REGEDIT4 text. parse checks
 * the size, decode turns the bytes into a QString, and a Parser walks that text line by line. It
 * expects a header line, then key lines that set the current target, then value lines that are
 * applied to that target; the hex reader pulls in continuation lines itself. write walks each
 * root's subtree depth first and picks a quoted, dword or hex form for each value, so that reading
 * the output gives back the same bytes and types.
 */
#include "RegeditFormat.h"

#include "common/AnsiCodePage.h"

namespace regedit {

namespace {

// Both headers are compared against the trimmed first line, so blanks around the header are
// accepted but a difference in case is not.
const QString kVersion4 = QStringLiteral("REGEDIT4");
const QString kVersion5 = QStringLiteral("Windows Registry Editor Version 5.00");

// A quoted text longer than this is written as hex(1), which wraps, so no line grows past
// what the reader accepts however long a value is.
constexpr qsizetype MaxQuotedText = 16 * 1024;
// regedit wraps hex data once a line passes this many characters.
constexpr qsizetype HexWrapColumn = 76;

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Returns -1 for anything other than 0-9, a-f or A-F; callers use that both to stop scanning and
// to refuse a character.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Up to eight hex digits at the start of s, as a 32-bit number; how many were used.
qsizetype scanHex(QStringView s, quint32& value)
{
    value = 0;
    qsizetype n = 0;
    // A ninth digit is still read, so a caller that sees n == 9 knows more than eight were given
    // and can refuse; the value is then meaningless.
    while (n < s.size() && n < 9 && hexDigit(s[n]) >= 0) {
        value = (value << 4) | quint32(hexDigit(s[n]));
        ++n;
    }
    return n;
}

// True when only blanks or a ';' comment follow the data, as in "dword:1 ; note".
bool onlyCommentFollows(QStringView rest)
{
    const QStringView t = rest.trimmed();
    return t.isEmpty() || t.startsWith(u';');
}

void chopTrailingBlanks(QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    s.truncate(n);
}

// The text form of UTF-16LE bytes, as a v5 file holds string data in hex.
QString fromUtf16Le(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size() / 2);
    // Each pair of bytes becomes one UTF-16 code unit, low byte first, so 41 00 gives "A"; a lone
    // last byte of odd-length input is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        s.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    return s;
}

// The encoding is chosen by the byte order mark: FF FE is UTF-16LE, EF BB BF is UTF-8, FE FF is
// refused, and no mark means the ANSI code page. The mark is left out of text.
bool decode(const QByteArray& file, QString& text, QString& why)
{
    if (file.startsWith("\xFF\xFE")) {
        // The size tested includes the two mark bytes, which does not change whether it is odd.
        if (file.size() % 2 != 0) {
            why = QStringLiteral("it ends in the middle of a UTF-16 character");
            return false;
        }
        text = fromUtf16Le(file.mid(2));
        return true;
    }
    if (file.startsWith("\xFE\xFF")) {
        why = QStringLiteral("it is written in big-endian UTF-16, which registry files never are");
        return false;
    }
    if (file.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(file.mid(3));
        return true;
    }
    text = fromAnsi(file);
    return true;
}

// Reads "..." starting at s[i] (a quote); i ends past the closing quote. \\ and \" stand for
// themselves; \n and \r, which Wine writes for line breaks, for those. Any other backslash
// is kept as it is.
bool readQuoted(QStringView s, qsizetype& i, QString& out)
{
    out.clear();
    // s[i] is the opening quote, so scanning starts one past it.
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        const QChar c = s[j];
        if (c == u'"') {
            i = j + 1;
            return true;
        }
        // A backslash that is the last character has no partner, so it is kept as it is; no
        // closing quote can follow it, and the read then fails.
        if (c == u'\\' && j + 1 < s.size()) {
            const QChar next = s[j + 1];
            if (next == u'\\' || next == u'"') {
                out.append(next);
                ++j;
                continue;
            }
            if (next == u'n' || next == u'r') {
                out.append(next == u'n' ? u'\n' : u'\r');
                ++j;
                continue;
            }
        }
        out.append(c);
    }
    // With no closing quote, i is left unchanged.
    return false;
}

// Holds a read position in text_ and the key that value lines go to. pos_ and lineNo_ only move
// forward, so each Parser runs once.
class Parser {
public:
    Parser(const QString& text, RegistryTree& tree) : text_(text), tree_(tree) {}

    bool run(ParseError& error)
    {
        const bool ok = parseAll();
        if (!ok)
            error = error_;
        return ok;
    }

private:
    // None before the first key line. Key while key_ points at the key of the last section.
    // Deleted after a "[-...]" line, whose values are parsed but not stored.
    enum class Target { None, Key, Deleted };

    bool parseAll()
    {
        // This is checked before the header, so an all-blank file is an empty registry rather than
        // a missing-header error.
        if (isAllBlank())
            return true;
        QStringView line;
        if (!nextLine(line))
            return false;
        const QStringView header = line.trimmed();
        if (header == kVersion4)
            version5_ = false;
        else if (header == kVersion5)
            version5_ = true;
        else
            return fail(QStringLiteral("it does not begin with \"%1\" or \"%2\"").arg(kVersion4, kVersion5));
        while (nextLine(line)) {
            const QStringView t = line.trimmed();
            if (t.isEmpty() || t.startsWith(u';'))
                continue;
            bool ok = false;
            if (t.startsWith(u'['))
                ok = section(t);
            else if (t.startsWith(u'"') || t.startsWith(u'@'))
                ok = value(t);
            else
                ok = fail(QStringLiteral("the line is neither a key, a value nor a comment"));
            if (!ok)
                return false;
        }
        // An overlong line also ends the loop, with error_ set by nextLine, so the result is read
        // from error_.
        return error_.why.isEmpty();
    }

    bool isAllBlank() const
    {
        for (QChar c : text_) {
            if (!c.isSpace())
                return false;
        }
        return true;
    }

    // False at the end of the text, and for a line past the ceiling (error_ is set then).
    bool nextLine(QStringView& line)
    {
        // Once an error is recorded no more lines are handed out, and that also stops hexData's
        // continuation reading.
        if (pos_ >= text_.size() || !error_.why.isEmpty())
            return false;
        qsizetype end = text_.indexOf(u'\n', pos_);
        if (end < 0)
            end = text_.size();
        // lineNo_ counts from 1 and is raised before the length test, so an overlong line is
        // reported with its own number.
        ++lineNo_;
        // One extra character is allowed for the '\r' of a CRLF ending, which is chopped below.
        if (end - pos_ > MaxLineLength + 1) {
            fail(QStringLiteral("the line is longer than %1 characters").arg(MaxLineLength));
            return false;
        }
        line = QStringView(text_).mid(pos_, end - pos_);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // For a last line without '\n', pos_ lands past the end, and the next call returns false.
        pos_ = end + 1;
        return true;
    }

    bool fail(const QString& why)
    {
        error_ = ParseError{lineNo_, why};
        return false;
    }

    bool section(QStringView t)
    {
        if (!t.endsWith(u']'))
            return fail(QStringLiteral("a key line lacks its closing \"]\""));
        // The text between the brackets, e.g. "-HKCU\Software\X" for "[-HKCU\Software\X]".
        QStringView inner = t.mid(1, t.size() - 2);
        const bool deletion = inner.startsWith(u'-');
        if (deletion)
            inner = inner.mid(1);
        // Only the first backslash splits the root from the path: "HKLM\A\B" gives root "HKLM" and
        // path "A\B". With no backslash the line names a root on its own.
        const qsizetype slash = inner.indexOf(u'\\');
        const QString rootText = (slash < 0 ? inner : inner.left(slash)).toString();
        const QString path = slash < 0 ? QString() : inner.mid(slash + 1).toString();
        const auto root = RegistryTree::rootFromName(rootText);
        if (!root)
            return fail(QStringLiteral("\"%1\" is not a root key").arg(rootText.left(64)));
        QStringList names;
        QString why;
        // The path is checked here so that a bad one fails the parse with a reason; create and
        // remove would only return a status.
        if (!RegistryTree::splitPath(path, names, &why))
            return fail(why);
        key_ = nullptr;
        if (deletion) {
            // Removes the key together with its subkeys. The status is ignored, so a missing key,
            // or a bare root that remove refuses, does not fail the file.
            tree_.remove(*root, path, true); // a key that is already gone is fine
            target_ = Target::Deleted;
            return true;
        }
        // key_ becomes the deepest key, and any missing parents are made. A repeated section
        // returns the same key, so its values merge.
        tree_.create(*root, path, &key_);
        target_ = Target::Key;
        return true;
    }

    bool value(QStringView t)
    {
        // For "@=" reading resumes after the '@'; for a quoted name, readQuoted moves i past the
        // closing quote.
        qsizetype i = 0;
        QString name;
        if (t.startsWith(u'@'))
            i = 1;
        else if (!readQuoted(t, i, name))
            return fail(QStringLiteral("a value name lacks its closing quote"));
        while (i < t.size() && isBlank(t[i]))
            ++i;
        if (i >= t.size() || t[i] != u'=')
            return fail(QStringLiteral("a value line lacks its \"=\""));
        ++i;
        while (i < t.size() && isBlank(t[i]))
            ++i;
        const QStringView data = t.mid(i);
        // The syntax is checked before the target, so a malformed line before the first key is
        // reported as malformed.
        if (target_ == Target::None)
            return fail(QStringLiteral("a value comes before the first key"));
        QString why;
        if (!RegistryTree::isValidValueName(name, &why))
            return fail(why);

        // A "-" as data removes the value. A missing value is no error, and under a deleted key
        // there is nothing to remove.
        if (data.trimmed() == u"-") {
            if (target_ == Target::Key)
                key_->removeValue(name);
            return true;
        }
        RegData parsed;
        bool ok = false;
        // The prefixes are compared without regard to case; "hex" also covers "hex(N):", whose
        // remainder hexData reads.
        if (data.startsWith(u'"'))
            ok = quotedData(data, parsed);
        else if (data.startsWith(u"dword:", Qt::CaseInsensitive))
            ok = dwordData(data.mid(6), parsed);
        else if (data.startsWith(u"hex", Qt::CaseInsensitive))
            ok = hexData(data.mid(3), parsed);
        else
            ok = fail(QStringLiteral("the value's data is of no kind a registry file has"));
        if (!ok)
            return false;
        // Values under a deleted key are dropped, as regedit does.
        if (target_ == Target::Key)
            key_->setValue(name, parsed);
        return true;
    }

    bool quotedData(QStringView data, RegData& out)
    {
        qsizetype i = 0;
        QString text;
        if (!readQuoted(data, i, text))
            return fail(QStringLiteral("a text value lacks its closing quote"));
        if (!onlyCommentFollows(data.mid(i)))
            return fail(QStringLiteral("something follows a text value's closing quote"));
        out.type = regtype::Sz;
        // Stored as code page bytes with one NUL, the form RegData keeps text in: "ab" becomes 61
        // 62 00.
        out.bytes = toAnsi(text);
        out.bytes.append('\0');
        return true;
    }

    bool dwordData(QStringView digits, RegData& out)
    {
        quint32 v = 0;
        const qsizetype n = scanHex(digits, v);
        if (n == 0 || n > 8 || !onlyCommentFollows(digits.mid(n)))
            return fail(QStringLiteral("a dword value is not 1 to 8 hex digits"));
        out.type = regtype::Dword;
        // Stored little-endian: dword:00000102 becomes 02 01 00 00.
        out.bytes = QByteArray(4, '\0');
        for (int b = 0; b < 4; ++b)
            out.bytes[b] = char((v >> (8 * b)) & 0xFF);
        return true;
    }

    bool hexData(QStringView rest, RegData& out)
    {
        // Plain "hex:" is binary; "hex(N):" carries the type number N in hex, e.g. hex(2).
        out.type = regtype::Binary;
        if (rest.startsWith(u'(')) {
            quint32 type = 0;
            const qsizetype n = scanHex(rest.mid(1), type);
            if (n == 0 || n > 8 || rest.mid(1 + n, 1) != u")")
                return fail(QStringLiteral("a hex(N) type is not 1 to 8 hex digits"));
            out.type = qint32(type);
            // Skips the '(', the n digits and the ')', leaving rest at the ':'. For "(7):" n is 1
            // and rest starts at index 3.
            rest = rest.mid(n + 2);
        }
        if (!rest.startsWith(u':'))
            return fail(QStringLiteral("hex data lacks its \":\""));

        // regedit continues long hex data on the next line after a trailing backslash.
        QString list = rest.mid(1).toString();
        chopTrailingBlanks(list);
        // Each continuation line is trimmed, so the two-space indent that writeHex adds is
        // dropped. Lines are joined until one no longer ends in a backslash.
        while (list.endsWith(u'\\')) {
            list.chop(1);
            QStringView next;
            if (!nextLine(next))
                return error_.why.isEmpty() ? fail(QStringLiteral("the file ends inside hex data")) : false;
            list.append(next.trimmed());
            chopTrailingBlanks(list);
        }
        if (!hexBytes(list, out.bytes))
            return false;

        // A v5 file holds string data as UTF-16; the ANSI functions hand it over as code page
        // bytes, and so does this store.
        if (version5_ && (out.type == regtype::Sz || out.type == regtype::ExpandSz || out.type == regtype::MultiSz))
            out.bytes = toAnsi(fromUtf16Le(out.bytes));
        return true;
    }

    // Reads comma-separated bytes up to an optional ';' comment. A byte may be one or two digits,
    // so "1,ab" gives 01 AB. Blanks may surround commas, a trailing comma is accepted, and an
    // empty list gives no bytes.
    bool hexBytes(QStringView list, QByteArray& bytes)
    {
        bytes.clear();
        bytes.reserve(list.size() / 3 + 1);
        qsizetype p = 0;
        const auto skipBlanks = [&] {
            while (p < list.size() && isBlank(list[p]))
                ++p;
        };
        skipBlanks();
        while (p < list.size()) {
            if (list[p] == u';')
                break;
            int hi = hexDigit(list[p]);
            if (hi < 0)
                return fail(QStringLiteral("hex data holds something that is not a byte"));
            ++p;
            int byte = hi;
            if (p < list.size() && hexDigit(list[p]) >= 0)
                byte = (hi << 4) | hexDigit(list[p++]);
            bytes.append(char(byte));
            skipBlanks();
            if (p < list.size() && list[p] == u',') {
                ++p;
                skipBlanks();
            } else if (p < list.size() && list[p] != u';') {
                return fail(QStringLiteral("hex data holds something that is not a byte"));
            }
        }
        return true;
    }

    // A reference: the string passed in must outlive the Parser, because the lines are views into
    // it.
    const QString& text_;
    RegistryTree& tree_;
    qsizetype pos_ = 0;
    int lineNo_ = 0;
    bool version5_ = false;
    Target target_ = Target::None;
    // Used only while target_ is Key, and set again at every key line.
    RegistryTree::Key* key_ = nullptr;
    ParseError error_;
};

// ---- writing ----

QByteArray escaped(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        // Matches readQuoted: only a backslash or a quote gets a backslash in front of it.
        if (c == '\\' || c == '"')
            out.append('\\');
        out.append(c);
    }
    return out;
}

// Text that reads back byte for byte from its quoted form: one terminating NUL, no NUL
// before it, no line breaks, not so long that its line would pass the reader's ceiling.
bool isPlainText(const QByteArray& b)
{
    // Even with every byte escaped, 16 KiB stays far below MaxLineLength. Empty data, or data
    // without its final NUL, goes to hex(1).
    if (b.isEmpty() || b.back() != '\0' || b.size() > MaxQuotedText)
        return false;
    // The final NUL is left out of the check.
    for (qsizetype i = 0; i + 1 < b.size(); ++i) {
        if (b[i] == '\0' || b[i] == '\r' || b[i] == '\n')
            return false;
    }
    return true;
}

// line arrives holding the name and type prefix, and hex digits are appended to it. An empty byte
// list writes just the prefix, e.g. "x"=hex:.
void writeHex(QByteArray& out, QByteArray line, const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        line.append(digits[b >> 4]).append(digits[b & 0xF]);
        if (i + 1 < bytes.size()) {
            line.append(',');
            // The test runs only after a comma, so a wrapped line ends in "," before its
            // backslash, and hexBytes reads that comma as a separator.
            if (line.size() > HexWrapColumn) {
                out.append(line).append("\\\r\n");
                line = "  ";
            }
        }
    }
    out.append(line).append("\r\n");
}

void writeValue(QByteArray& out, const RegistryTree::Value& v)
{
    // An empty name is the default value and is written as @, which the reader maps back to an
    // empty name.
    QByteArray line = v.name.isEmpty() ? QByteArray("@=") : '"' + escaped(toAnsi(v.name)) + "\"=";
    const QByteArray& b = v.data.bytes;
    if (v.data.type == regtype::Sz && isPlainText(b)) {
        // chopped(1) drops the stored NUL, and quotedData adds it back on reading.
        out.append(line).append('"').append(escaped(b.chopped(1))).append("\"\r\n");
        return;
    }
    // Dword data of any other size falls through to hex(4), so no byte is lost.
    if (v.data.type == regtype::Dword && b.size() == 4) {
        quint32 n = 0;
        // The bytes are little-endian, so b[3] is the highest: 02 01 00 00 gives 0x102, written as
        // dword:00000102.
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | quint8(b[i]);
        out.append(line).append("dword:").append(QByteArray::number(n, 16).rightJustified(8, '0')).append("\r\n");
        return;
    }
    if (v.data.type == regtype::Binary)
        line.append("hex:");
    else
        line.append("hex(").append(QByteArray::number(quint32(v.data.type), 16)).append("):");
    writeHex(out, line, b);
}

// Writes the key's section and values, then each subkey depth first. A subkey's path is its
// parent's path, a backslash and the subkey's code page name. Subkeys always get a section, so an
// empty key is recreated on reading; withSection false skips only this key's own section.
void writeKey(QByteArray& out, const QByteArray& path, const RegistryTree::Key& key, bool withSection = true)
{
    if (withSection) {
        out.append("\r\n[").append(path).append("]\r\n");
        for (const RegistryTree::Value& v : key.values())
            writeValue(out, v);
    }
    for (const RegistryTree::Key& sub : key.subkeys())
        writeKey(out, path + '\\' + toAnsi(sub.name()), sub);
}

} // namespace

// The tree is cleared first and again on failure, so after a false return the caller holds an
// empty tree rather than part of the file.
bool parse(const QByteArray& file, RegistryTree& tree, ParseError& error)
{
    tree = RegistryTree();
    if (file.size() > MaxFileSize) {
        error = ParseError{0, QStringLiteral("it is larger than %1 MiB").arg(MaxFileSize / (1024 * 1024))};
        return false;
    }
    QString text;
    QString why;
    if (!decode(file, text, why)) {
        error = ParseError{0, why};
        return false;
    }
    Parser parser(text, tree);
    if (!parser.run(error)) {
        tree = RegistryTree();
        return false;
    }
    return true;
}

QByteArray write(const RegistryTree& tree)
{
    // The output is always REGEDIT4, whatever was read, so text goes out as code page bytes.
    QByteArray out = "REGEDIT4\r\n";
    for (const RegistryTree::RootName& r : RegistryTree::rootNames()) {
        // root cannot be null here, because each handle comes from rootNames, the same list that
        // roots_ is indexed by.
        const RegistryTree::Key& root = *tree.root(r.handle);
        // A root is always there; it earns a section only when it holds values itself.
        writeKey(out, QByteArray(r.longName), root, !root.values().empty());
    }
    out.append("\r\n");
    return out;
}

} // namespace regedit
