#pragma once
// What every fuzz target shares: a property that does not hold is a finding like a crash, so
// it prints what broke and aborts, and libFuzzer keeps the input that did it.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what, const QString& detail)
{
    std::fprintf(stderr, "\n*** fuzz property broken at %s:%d: %s\n", file, line, what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "*** %s\n", detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

// The input as bytes without a copy: a parser that reads past the end of what it was given
// then reads past the end of the fuzzer's buffer, where AddressSanitizer sees it.
inline QByteArray rawBytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A short, printable form of a text for a failure message.
inline QString shown(const QString& text)
{
    QString out;
    for (QChar c : text.left(200))
        out += (c.unicode() >= 32 && c.unicode() < 127) ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    if (text.size() > 200)
        out += QStringLiteral("...(%1 characters)").arg(text.size());
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::fail(__FILE__, __LINE__, #condition, (detail));                                                    \
    } while (0)
