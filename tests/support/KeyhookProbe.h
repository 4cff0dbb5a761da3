#pragma once
#include <QString>

// The program's Windows key hook (src/platform/win32/KeyGrabWin32.cpp) in a small 32-bit
// Windows program (keyhook-probe/), built at test time with the mingw-w64 C++ compiler, so it
// runs under Wine against the tests' gta2.exe. It sets the hook at start and notes in the
// file named by PROBE_LOG (a Windows path) "held" or "not-held <problem>", then "released"
// once the file named by PROBE_RELEASE_FILE exists. A missing tool throws
// std::runtime_error naming it (scripts/deps installs g++-mingw-w64-i686-win32).
namespace keyhook_probe {

// Writes folder/keyhook-probe.exe (built once per test program) and returns its path.
QString install(const QString& folder);

inline const QString kLogVariable = QStringLiteral("PROBE_LOG");
inline const QString kReleaseFileVariable = QStringLiteral("PROBE_RELEASE_FILE");

} // namespace keyhook_probe
