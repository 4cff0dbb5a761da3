/*
 * Turns Windows text into UTF-8 for the user: utf8 converts UTF-16 in two WideCharToMultiByte
 * passes, and systemMessage asks FormatMessageW for an error's text, trims it and converts it.
 */
#include "SystemMessageWin32.h"

#include <windows.h>

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The first pass has no buffer and only measures the UTF-8 length; a failed measure gives an
    // empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string systemMessage(unsigned long error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW allocates the buffer itself, so it is freed with LocalFree; a zero length
    // leaves the words empty, which leads to the "error N" text.
    std::wstring words = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ' || words.back() == L'.'))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : utf8(words);
}
