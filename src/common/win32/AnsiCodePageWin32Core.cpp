/*
 * Converts between UTF-16 and the system's ANSI code page with the Windows API. Each direction
 * calls the API twice: once with no buffer to learn the output size, then again to fill a string
 * of exactly that size. Empty, oversized or unconvertible input gives an empty result.
 */
#include "AnsiCodePageWin32Core.h"

#include <windows.h>

#include <climits>

namespace ansi_win32 {

std::string toAnsi(std::u16string_view text)
{
    // Empty input returns at once, since the API fails on a zero length; longer text than INT_MAX
    // / 2 is refused too.
    if (text.empty() || text.size() > size_t(INT_MAX / 2))
        return std::string();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = int(text.size());
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, "?", nullptr);
    if (size <= 0)
        return std::string();
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, out.data(), size, "?", nullptr);
    return out;
}

std::u16string fromAnsi(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > size_t(INT_MAX))
        return std::u16string();
    const int length = int(bytes.size());
    // A size of zero or less means the bytes could not be converted, so nothing is returned.
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0)
        return std::u16string();
    std::u16string out(size_t(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(out.data()), size);
    return out;
}

} // namespace ansi_win32
