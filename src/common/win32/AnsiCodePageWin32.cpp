// On Windows the system's own ANSI code page converts (AnsiCodePageWin32Core).
#include "common/AnsiCodePage.h"

#include "AnsiCodePageWin32Core.h"

// Passes the QString's UTF-16 buffer to the core as a view and wraps the bytes it returns.
QByteArray toAnsi(const QString& text)
{
    return QByteArray::fromStdString(
        ansi_win32::toAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()))));
}

QString fromAnsi(const QByteArray& bytes)
{
    // Empty input or a failed conversion comes back empty, giving an empty QString.
    const std::u16string text = ansi_win32::fromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
