#pragma once
#include <string>

// Text from Windows for messages the user reads, as UTF-8.

// Windows' own words for an error code (FormatMessage), without the closing period and line
// break; "error N" when Windows has none.
std::string systemMessage(unsigned long error);

// UTF-16 text (a path, a title) as UTF-8.
std::string utf8(const std::wstring& text);
