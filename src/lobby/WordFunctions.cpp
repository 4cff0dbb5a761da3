#include "WordFunctions.h"

#include "common/AppError.h"

#include <limits>

namespace {
constexpr qint32 kInvalidArgument = AppError::InvalidArgument;

void requireStartPosition(qint16 position, const char* function)
{
    if (position < 1)
        throw AppError(kInvalidArgument, executableName() + QLatin1Char('.') + QLatin1String(function),
                       QStringLiteral("Invalid procedure call or argument"));
}

// The position is a 16-bit number; walking a text longer than that can hold overflows it
// rather than wrapping round to a negative position.
void stepForward(qint16& position, const char* function)
{
    if (position == std::numeric_limits<qint16>::max())
        throw AppError::overflow(executableName() + QLatin1Char('.') + QLatin1String(function));
    ++position;
}

bool isAt(const QString& text, qint16 position, QChar wanted)
{
    return position <= text.size() && text.at(position - 1) == wanted;
}

void readWordUntil(qint16& position, const QString& text, QString& word, QChar end, const char* function)
{
    requireStartPosition(position, function);
    word.clear();
    while (position <= text.size() && !isAt(text, position, end)) {
        word.append(text.at(position - 1));
        stepForward(position, function);
    }
}
} // namespace

QString processParam(const QString& Msg)
{
    if (Msg.startsWith(u':'))
        return Msg.mid(1);
    const qsizetype blank = Msg.indexOf(u' ');
    // A blank at the very start (or none at all) leaves nothing shorter to take.
    if (blank >= 1)
        return Msg.left(blank);
    return Msg;
}

QString processRest(const QString& Msg)
{
    if (Msg.startsWith(u':'))
        return QString();
    const qsizetype blank = Msg.indexOf(u' ');
    if (blank < 0)
        return QString();
    return Msg.mid(blank + 1);
}

void AddChar(qint16& intLinePosition, const QString& strRead, QString& strString)
{
    readWordUntil(intLinePosition, strRead, strString, u' ', "AddChar");
}

void AddChar2(qint16& intLinePosition, const QString& strRead, QString& strString)
{
    readWordUntil(intLinePosition, strRead, strString, u'!', "AddChar2");
}

void Skip_value(qint16& intLinePosition, const QString& strRead, const QString& strSkipChar)
{
    requireStartPosition(intLinePosition, "Skip_value");
    // One character is compared with the whole skip text: a skip text that is not exactly one
    // character long is never found.
    while (intLinePosition <= strRead.size() &&
           !(strSkipChar.size() == 1 && isAt(strRead, intLinePosition, strSkipChar.at(0))))
        stepForward(intLinePosition, "Skip_value");
}
