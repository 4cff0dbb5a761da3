#pragma once
#include <QByteArray>
#include <QString>

// Which picture the notification-area icon carries: the program's own, or the alternate one
// it flicks to while it blinks.
enum class TrayPicture { Normal, Alternate };

// The notification-area icon's record. Its tooltip is a fixed field of 64 single-byte
// characters: the text, one NUL, padded with blanks or cut at 64.
struct TrayIconRecord {
    static constexpr int TipSize = 64;
    QByteArray tipField = QByteArray(TipSize, ' ');
    TrayPicture icon = TrayPicture::Normal;

    void setTip(const QString& text);
    // The text the user sees: the field up to its first NUL.
    QString tip() const;
};
