#pragma once
// Installing the test build as a user would (cmake --install), into a temporary prefix.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

namespace installtest {

// Runs a tool to its end; its exit code, or -1 when it did not start or finish. `output` gets
// what it wrote, both channels.
inline int runTool(const QString& program, const QStringList& args, QByteArray* output = nullptr,
                   int timeoutMs = 240000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForStarted() && p.waitForFinished(timeoutMs);
    if (output)
        *output = p.readAll() + (p.error() != QProcess::UnknownError ? "\n" + p.errorString().toUtf8() : "");
    return finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Installs the test build into `prefix`; empty on success, else what the install said.
inline QString installInto(const QString& prefix)
{
    QByteArray output;
    const int code = runTool(QStringLiteral(SKELMAR_CMAKE), {"--install", SKELMAR_BINARY_DIR, "--prefix", prefix}, &output);
    return code == 0 ? QString() : QString::fromUtf8(output);
}

// The width and height a PNG file says it has; (0, 0) when it is not a PNG.
inline QPair<quint32, quint32> pngSize(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {0, 0};
    const QByteArray head = f.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return {0, 0};
    return {qFromBigEndian<quint32>(head.constData() + 16), qFromBigEndian<quint32>(head.constData() + 20)};
}

inline const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

} // namespace installtest
