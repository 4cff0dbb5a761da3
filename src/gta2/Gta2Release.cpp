#include "Gta2Release.h"

#include <QStringList>

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

QString gta2VersionText(const PeFileVersion& version)
{
    const auto half = [](quint32 word, int shift) { return QString::number(qint16(quint16(word >> shift))); };
    return QStringList{half(version.fileVersionMS, 16), half(version.fileVersionMS, 0),
                       half(version.fileVersionLS, 16), half(version.fileVersionLS, 0)}
        .join(u'.');
}

double leadingDecimalNumber(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && isAsciiDigit(text.at(end)))
        ++end;
    if (end < text.size() && text.at(end) == u'.') {
        ++end;
        while (end < text.size() && isAsciiDigit(text.at(end)))
            ++end;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(QStringView(text).left(end), &ok);
    return ok ? value : 0.0;
}

QString formatOneDecimal(double value, const QLocale& locale)
{
    // ASCII digits whatever the locale: only the separator is the locale's.
    QString text = QString::number(value, 'f', 1);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

Gta2Release gta2ReleaseFor(const QString& versionText, qint64 exeFileLength, const QLocale& locale)
{
    // The separator is put back to "." before matching: a locale whose separator is neither
    // "." nor "," (or a user's own choice of separator) must not turn every release into an
    // unknown one.
    QString number = formatOneDecimal(leadingDecimalNumber(versionText), locale);
    number.replace(locale.decimalPoint(), QStringLiteral("."));

    if (number == u"9.6") {
        if (exeFileLength == kGta2Release96FFileLength)
            return {QStringLiteral("3"), QStringLiteral("9.6F")};
        return {QStringLiteral("0"), QStringLiteral("9.6")};
    }
    if (number == u"10.3")
        return {QStringLiteral("1"), QStringLiteral("10.3")};
    if (number == u"10.5")
        return {QStringLiteral("2"), QStringLiteral("10.5")};
    if (number == u"8.9")
        return {QStringLiteral("demo"), QStringLiteral("8,9")};
    return {QStringLiteral("-"), QString()};
}
