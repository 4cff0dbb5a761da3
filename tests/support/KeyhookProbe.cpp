/*
 * Builds keyhook-probe.exe with the mingw-w64 C++ compiler from the probe source and two of the
 * program's own Windows sources, and copies it into a folder on request. The build happens once
 * per test program: install() keeps the bytes in a static guarded by a mutex. The build folder is
 * a static QTemporaryDir, so it lasts until the program ends.
 */
#include "KeyhookProbe.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace keyhook_probe {
namespace {

QByteArray build()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("key hook probe: cannot create a temporary folder");
    const QString exe = dir.filePath(QStringLiteral("keyhook-probe.exe"));
    const QString compiler = QStringLiteral("i686-w64-mingw32-g++");
    // Linked statically: a Wine prefix has no mingw runtime DLLs.
    const QStringList arguments = {QStringLiteral("-std=c++20"), QStringLiteral("-O1"), QStringLiteral("-Wall"),
                                   QStringLiteral("-Wextra"), QStringLiteral("-mwindows"), QStringLiteral("-static"),
                                   QStringLiteral("-s"), QStringLiteral("-I"), QStringLiteral(SKELMAR_SOURCE_DIR "/src"),
                                   QStringLiteral("-o"), exe,
                                   QStringLiteral(SKELMAR_SOURCE_DIR "/tests/support/keyhook-probe/keyhook_probe.cpp"),
                                   QStringLiteral(SKELMAR_SOURCE_DIR "/src/platform/win32/KeyGrabWin32.cpp"),
                                   QStringLiteral(SKELMAR_SOURCE_DIR "/src/platform/win32/SystemMessageWin32.cpp")};
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(compiler, arguments);
    if (!p.waitForStarted(10000))
        throw std::runtime_error("key hook probe: cannot start i686-w64-mingw32-g++ (install g++-mingw-w64-i686-win32: "
                                 "scripts/deps)");
    // Up to three minutes are allowed for the compile; a crash or non-zero exit throws with the
    // first 8 KiB of the compiler's merged output.
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("key hook probe: the build failed: " + QString::fromLocal8Bit(p.readAll().left(8192)))
                                     .toStdString());
    QFile f(exe);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("key hook probe: cannot read " + exe).toStdString());
    return f.readAll();
}

} // namespace

QString install(const QString& folder)
{
    static QMutex mutex;
    static QByteArray bytes;
    {
        // The lock covers only the build; the copy below is written outside it, so once built,
        // installs into different folders do not wait on each other. A build that throws leaves
        // bytes empty, so the next call tries again.
        const QMutexLocker lock(&mutex);
        if (bytes.isEmpty())
            bytes = build();
    }
    const QString path = QDir(folder).filePath(QStringLiteral("keyhook-probe.exe"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("key hook probe: cannot write " + path).toStdString());
    return path;
}

} // namespace keyhook_probe
