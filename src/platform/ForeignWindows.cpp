#include "ForeignWindows.h"

// The operating system's own window search, defined by the backend built for it
// (linux/ForeignWindowsX11.cpp or win32/ForeignWindowsWin32.cpp).
ForeignWindows& nativeForeignWindows();

namespace {
ForeignWindows* installed = nullptr;
} // namespace

ForeignWindows& ForeignWindows::current() { return installed ? *installed : nativeForeignWindows(); }

void ForeignWindows::install(ForeignWindows* w) { installed = w; }
