/*
 * Runs Wine programs against a prefix in a temporary folder. The constructor builds one
 * environment that names the prefix and the display, and boot() creates the prefix with wineboot.
 * run() and runProgram() start processes in that environment and collect their merged output. The
 * destructor kills the prefix's wineserver only if boot() was called.
 */
#include "WinePrefix.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Debian keeps the 64-bit loader out of PATH.
QString wine64Loader()
{
    // findExecutable returns an empty string when wine64 is not on PATH; the fixed Debian path is
    // used then.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("wine64"));
    return onPath.isEmpty() ? QStringLiteral("/usr/lib/wine/wine64") : onPath;
}
// Output beyond this is not worth keeping for a failure message.
constexpr qint64 kMaxOutput = 64 * 1024;
} // namespace

WinePrefix::WinePrefix(Loader loader, const QByteArray& display)
    : runner_(loader == Loader::Wine64 ? wine64Loader() : QStringLiteral("wine"))
{
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("WINEPREFIX"), folder());
    env_.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // Empty values disable mscoree and mshtml, which keeps wineboot from offering the Mono and
    // Gecko installers.
    env_.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    if (loader == Loader::Wine64)
        env_.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
    if (display.isEmpty())
        env_.remove(QStringLiteral("DISPLAY"));
    else
        env_.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display));
}

WinePrefix::~WinePrefix()
{
    if (booted_)
        runProgram(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30000, nullptr);
}

bool WinePrefix::boot(QString& log)
{
    // booted_ is set before any check, so even a failed boot has its wineserver killed.
    booted_ = true;
    if (!dir_.isValid()) {
        log = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    return run({QStringLiteral("wineboot"), QStringLiteral("-i")}, 240000, &log) == 0;
}

int WinePrefix::run(const QStringList& arguments, int timeoutMs, QString* output) const
{
    return runProgram(runner_, arguments, timeoutMs, output);
}

int WinePrefix::runProgram(const QString& program, const QStringList& arguments, int timeoutMs, QString* output) const
{
    QProcess p;
    p.setProcessEnvironment(env_);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input is the null device, so a program that reads input gets end of file at once
    // instead of hanging until the timeout.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (output)
        *output = (finished ? QString() : QStringLiteral("(timed out) ")) + QString::fromLocal8Bit(p.readAll().left(kMaxOutput));
    // A timeout or a crash gives -1. A program that never started also lands here, because
    // waitForFinished returns false for it.
    if (!finished || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

QString WinePrefix::windowsPath(const QString& unixPath)
{
    // /tmp/a/b.exe becomes Z:\tmp\a\b.exe; a relative path is first made absolute against the
    // current folder.
    return QStringLiteral("Z:") + QFileInfo(unixPath).absoluteFilePath().replace(u'/', u'\\');
}
