/*
 * Converts the tooltip between text and its fixed 64-byte single-byte field: the text is written
 * with a NUL and blank padding, and read back up to the first NUL.
 */
#include "TrayIconRecord.h"

#include "common/AnsiCodePage.h"

void TrayIconRecord::setTip(const QString& text)
{
    QByteArray field = toAnsi(text);
    field.append('\0');
    // A text of 64 bytes or more loses its NUL here, so tip() then returns the whole 64-byte
    // field.
    field = field.left(TipSize);
    field.append(QByteArray(TipSize - field.size(), ' '));
    tipField = field;
}

QString TrayIconRecord::tip() const
{
    const qsizetype nul = tipField.indexOf('\0');
    return fromAnsi(nul < 0 ? tipField : tipField.left(nul));
}
