/*
 * Unscrambles by lowering each byte of the ANSI code page form of the text by one and converting
 * each result back on its own.
 */
#include "BootstrapUnscram.h"

#include "common/AnsiCodePage.h"
#include "common/AppError.h"

void Unscram(const QString& strString, QString& strUnscram)
{
    strUnscram.clear();
    const QByteArray scrambled = toAnsi(strString);
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const auto code = static_cast<unsigned char>(scrambled[i]);
        // Lowering code 0 would wrap around, so it is refused with its 1-based position, leaving
        // the characters already made in strUnscram.
        if (code == 0)
            throw AppError(AppError::InvalidArgument, executableName() + QStringLiteral(".Unscram"),
                           QStringLiteral("Invalid procedure call or argument: character %1 of a scrambled value has "
                                          "code 0, which cannot be unscrambled")
                               .arg(i + 1));
        strUnscram += fromAnsi(QByteArray(1, char(code - 1)));
    }
}
