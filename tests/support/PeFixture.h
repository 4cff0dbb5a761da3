#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Small Windows executables made at test time by the mingw-w64 binutils (windres, as, ld),
// so readers of version resources meet files laid out by a real linker. Each distinct file is
// built once per test program and then copied. A missing tool throws std::runtime_error
// naming it (scripts/deps installs binutils-mingw-w64-i686 and -x86-64).
namespace pe_fixture {

enum class Machine { I386, Amd64 }; // PE32 (as GTA2 is) and PE32+

// An executable whose version resource says FILEVERSION major,minor,build,priv.
QByteArray executableWithVersion(quint16 major, quint16 minor, quint16 build, quint16 priv,
                                 Machine machine = Machine::I386);
// An executable with no resources at all.
QByteArray executableWithoutVersion(Machine machine = Machine::I386);

// Writes bytes to path, padded with zero bytes at the end up to padToSize when that is larger
// (the padding lies past the last section, where loaders and readers do not look).
// Throws when the file cannot be written or padToSize is smaller than the executable.
void writeFile(const QString& path, const QByteArray& bytes, qint64 padToSize = 0);

} // namespace pe_fixture

// Writes dir/gta2.exe carrying file version major.minor.build.priv (PE32), optionally padded
// to an exact length (1667072 makes a 9.6 executable the 9.6F release), and returns its path.
QString makeGta2Exe(const QString& dir, quint16 major, quint16 minor, quint16 build, quint16 priv, qint64 padToSize = 0);
