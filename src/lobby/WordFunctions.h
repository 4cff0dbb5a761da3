#pragma once
#include <QString>

// The small word functions with which received lines, chat commands and the bootstrap reply
// are taken apart. Positions are 1-based character positions; comparisons are exact.
//
// The position functions share one in/out position with their callers (the window keeps it as
// parsePos): each stops where its scan ended, so a caller can walk a line word by word. A
// position below 1 is a caller's mistake and raises AppError 5 ("Invalid procedure call or
// argument"); a position past the end simply finds nothing.

// The first parameter of an IRC parameter list: after a leading ":" the whole rest (blanks
// included), otherwise the text before the first blank, or all of the text when it has no
// blank or begins with one.
QString processParam(const QString& Msg);

// What follows the first parameter: the text after the first blank, or empty text when the
// list has reached its ":" part or has no blank.
QString processRest(const QString& Msg);

// Builds in strString the word of strRead that starts at intLinePosition and ends before the
// next blank; leaves intLinePosition on that blank, or one past the end.
void AddChar(qint16& intLinePosition, const QString& strRead, QString& strString);

// The same as AddChar, with the word ending before the next "!".
void AddChar2(qint16& intLinePosition, const QString& strRead, QString& strString);

// Moves intLinePosition forward onto the next strSkipChar (its first character), or one past
// the end when there is none. It stops on the character, not behind it.
void Skip_value(qint16& intLinePosition, const QString& strRead, const QString& strSkipChar);
