/*
 * Number parsing for stored and typed text, with Variant's conversions built on it. numbers::parse
 * trims, tries the &H hex form, then needs scanDecimal to read the whole rest; numbers::leading
 * keeps what scanDecimal reads first. toNumber, toInt32 and isNumeric use parse, and leadingNumber
 * uses leading.
 */
#include "Variant.h"

#include "AppError.h"

#include <cmath>
#include <limits>

namespace numbers {

namespace {
// Only spaces and tabs are blanks, so a trailing newline leaves text that parse rejects.
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Reads [sign] digits [. digits] [e [sign] digits] from pos; returns characters consumed.
qsizetype scanDecimal(const QString& s, qsizetype pos, double& out)
{
    const qsizetype start = pos;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-'))
        ++pos;
    const qsizetype digitsStart = pos;
    // isDigit also accepts digits of other scripts; the below-128 test keeps only ASCII ones.
    while (pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128)
        ++pos;
    qsizetype intDigits = pos - digitsStart;
    qsizetype fracDigits = 0;
    if (pos < s.size() && s[pos] == u'.') {
        qsizetype p = pos + 1;
        while (p < s.size() && s[p].isDigit() && s[p].unicode() < 128)
            ++p;
        fracDigits = p - pos - 1;
        // A lone dot stays unread: "." gives nothing, while "5." and ".5" are read whole.
        if (intDigits + fracDigits > 0)
            pos = p;
    }
    if (intDigits + fracDigits == 0)
        return 0;
    if (pos < s.size() && (s[pos] == u'e' || s[pos] == u'E')) {
        qsizetype p = pos + 1;
        if (p < s.size() && (s[p] == u'+' || s[p] == u'-'))
            ++p;
        const qsizetype expStart = p;
        while (p < s.size() && s[p].isDigit() && s[p].unicode() < 128)
            ++p;
        // An exponent without digits stays unread: "2e" yields 2 after one character, so parse
        // rejects it and leading gives 2.
        if (p > expStart)
            pos = p;
    }
    bool ok = false;
    out = s.mid(start, pos - start).toDouble(&ok);
    return ok ? pos - start : 0;
}

bool parseHex(const QString& s, double& out)
{
    // &Hnnnn as an unsigned 32-bit pattern read back as signed, the way hex literals behave.
    if (s.size() < 3 || s.size() > 10 || s[0] != u'&' || (s[1] != u'H' && s[1] != u'h'))
        return false;
    bool ok = false;
    const quint32 v = s.mid(2).toUInt(&ok, 16);
    if (!ok)
        return false;
    // Up to four hex digits are a 16-bit pattern, more a 32-bit one: "&HFFFF" gives -1, "&H10000"
    // gives 65536, "&HFFFFFFFF" gives -1.
    out = s.size() <= 6 ? double(qint16(quint16(v))) : double(qint32(v));
    return true;
}
} // namespace

bool parse(const QString& text, double& out)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    const QString s = text.mid(b, e - b);
    if (s.isEmpty())
        return false;
    if (parseHex(s, out))
        return true;
    double v = 0;
    // The decimal must use up every remaining character: "1 2" and "12abc" fail, and an infinite
    // value is refused.
    if (scanDecimal(s, 0, v) != s.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

double leading(const QString& text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    double v = 0;
    // Unlike parse, trailing text is ignored and hex is not read: " 5abc" gives 5, "&H1F" gives 0.
    return scanDecimal(text, pos, v) > 0 && std::isfinite(v) ? v : 0.0;
}

} // namespace numbers

qsizetype Variant::length() const
{
    switch (kind()) {
    case Kind::Empty: return 0;
    case Kind::Bytes: return std::get<QByteArray>(v_).size();
    // Numbers count their decimal text, sign included: Int16 -123 has length 4.
    default: return toText().size();
    }
}

QString Variant::toText() const
{
    switch (kind()) {
    case Kind::Empty: return QString();
    case Kind::Text: return std::get<QString>(v_);
    case Kind::Byte: return QString::number(std::get<ByteBox>(v_).b);
    case Kind::Int16: return QString::number(std::get<qint16>(v_));
    case Kind::Int32: return QString::number(std::get<qint32>(v_));
    case Kind::Bytes: break;
    }
    throw AppError::typeMismatch();
}

qint32 Variant::integer() const
{
    switch (kind()) {
    case Kind::Byte: return std::get<ByteBox>(v_).b;
    case Kind::Int16: return std::get<qint16>(v_);
    case Kind::Int32: return std::get<qint32>(v_);
    // Every other kind, numeric text included, gives 0.
    default: return 0;
    }
}

double Variant::toNumber() const
{
    switch (kind()) {
    case Kind::Empty: return 0;
    case Kind::Text: {
        double v = 0;
        if (!numbers::parse(std::get<QString>(v_), v))
            throw AppError::typeMismatch();
        return v;
    }
    case Kind::Bytes: throw AppError::typeMismatch();
    default: return integer();
    }
}

qint32 Variant::toInt32() const
{
    // Halves round to even, as the conversion of text to a whole number does.
    const double r = std::nearbyint(toNumber());
    // Checked after rounding: 2147483647.4 fits, while 2147483647.5 rounds to 2147483648 and
    // overflows.
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        throw AppError::overflow();
    return qint32(r);
}

bool Variant::isNumeric() const
{
    if (kind() == Kind::Text) {
        double v = 0;
        return numbers::parse(std::get<QString>(v_), v);
    }
    // Every kind but Bytes counts, Empty included, matching toNumber's 0 for it.
    return kind() != Kind::Bytes;
}

double Variant::leadingNumber() const
{
    // Bytes give 0 here rather than the mismatch toText would raise.
    if (kind() == Kind::Bytes)
        return 0;
    if (kind() == Kind::Text)
        return numbers::leading(std::get<QString>(v_));
    return integer();
}

bool Variant::operator==(const QString& text) const
{
    // A byte array never equals text, which also spares toText's throw.
    if (kind() == Kind::Bytes)
        return false;
    return toText() == text;
}
