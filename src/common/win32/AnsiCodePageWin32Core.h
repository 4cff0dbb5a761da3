#pragma once
#include <string>
#include <string_view>

// Text to and from the system's ANSI code page (GetACP) with the Windows conversions, in plain
// C++ so it builds and is tested without Qt.
namespace ansi_win32 {

// A character the code page lacks becomes "?". No "best fit": Windows would otherwise turn
// characters it lacks into look-alikes (a full-width quote into a quote), changing what a
// name or path says.
std::string toAnsi(std::u16string_view text);
std::u16string fromAnsi(std::string_view bytes);

} // namespace ansi_win32
