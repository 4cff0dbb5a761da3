/*
 * Builds tiny Windows executables with the mingw-w64 binutils in one temporary folder per process
 * and hands out their bytes. cached() keys each request by version, machine and whether it has a
 * version resource. Under a mutex it either returns the stored bytes or calls build(), which
 * assembles a shared entry object, compiles a VERSIONINFO script with windres when asked, and
 * links with ld. Every tool runs through run(), which throws std::runtime_error on any failure, so
 * a broken toolchain surfaces as an exception in the test.
 */
#include "PeFixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace pe_fixture {
namespace {

QString toolPrefix(Machine machine)
{
    return machine == Machine::I386 ? QStringLiteral("i686-w64-mingw32-") : QStringLiteral("x86_64-w64-mingw32-");
}

QTemporaryDir& workDir()
{
    // Made once per process on first use and removed with its contents when the program ends;
    // every build step writes here.
    static QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("PE fixture: cannot create a temporary folder");
    return dir;
}

void run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setWorkingDirectory(workDir().path());
    // Merged channels let the error message carry both the tool's stdout and its stderr.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(("PE fixture: cannot start " + program + " (install binutils-mingw-w64: scripts/deps)").toStdString());
    // A timeout, a crash and a nonzero exit all throw.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("PE fixture: " + program + " " + arguments.join(' ') + " failed: " +
                                  QString::fromLocal8Bit(p.readAll())).toStdString());
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw std::runtime_error(("PE fixture: cannot write " + path).toStdString());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("PE fixture: cannot read " + path).toStdString());
    return f.readAll();
}

// The smallest program ld accepts: an entry point that returns.
QString entryObject(Machine machine)
{
    const QString base = QStringLiteral("entry-") + (machine == Machine::I386 ? "32" : "64");
    const QString object = workDir().filePath(base + ".o");
    // Assembled once per machine and reused by every later link, since the object file stays in
    // the work folder.
    if (!QFile::exists(object)) {
        writeText(workDir().filePath(base + ".s"), ".text\n.globl start\nstart:\n    ret\n");
        run(toolPrefix(machine) + "as", {"-o", object, workDir().filePath(base + ".s")});
    }
    return object;
}

QByteArray link(Machine machine, const QString& name, const QStringList& objects)
{
    const QString exe = workDir().filePath(name + ".exe");
    // -e start names the label the entry object defines.
    run(toolPrefix(machine) + "ld", QStringList{"-o", exe, "-e", "start", "--subsystem", "console"} + objects);
    return readAll(exe);
}

QByteArray build(quint16 major, quint16 minor, quint16 build, quint16 priv, Machine machine, bool withVersion)
{
    // The name spells out every input, so different requests never share files in the work folder;
    // for example, 9, 6, 0, 0 for I386 with a resource gives v9-6-0-0-32-rc.
    const QString name = QStringLiteral("v%1-%2-%3-%4-%5-%6")
                             .arg(major).arg(minor).arg(build).arg(priv)
                             .arg(machine == Machine::I386 ? 32 : 64)
                             .arg(withVersion ? "rc" : "plain");
    QStringList objects{entryObject(machine)};
    if (withVersion) {
        const QString numbers = QStringLiteral("%1,%2,%3,%4").arg(major).arg(minor).arg(build).arg(priv);
        const QString dotted = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(priv);
        const QString rc = QStringLiteral(
                               "1 VERSIONINFO\n"
                               "FILEVERSION %1\n"
                               "PRODUCTVERSION %1\n"
                               "BEGIN\n"
                               "  BLOCK \"StringFileInfo\"\n"
                               "  BEGIN\n"
                               "    BLOCK \"040904b0\"\n"
                               "    BEGIN\n"
                               "      VALUE \"FileVersion\", \"%2\"\n"
                               "      VALUE \"ProductName\", \"fixture\"\n"
                               "    END\n"
                               "  END\n"
                               "  BLOCK \"VarFileInfo\"\n"
                               "  BEGIN\n"
                               "    VALUE \"Translation\", 0x409, 1200\n"
                               "  END\n"
                               "END\n")
                               .arg(numbers, dotted);
        writeText(workDir().filePath(name + ".rc"), rc.toUtf8());
        // windres preprocesses with the target's gcc by default; the host's cpp does the same job.
        run(toolPrefix(machine) + "windres", {"--preprocessor=cpp", "-O", "coff", "-o", workDir().filePath(name + "-rc.o"),
                                              workDir().filePath(name + ".rc")});
        objects << workDir().filePath(name + "-rc.o");
    }
    return link(machine, name, objects);
}

QByteArray cached(quint16 major, quint16 minor, quint16 buildNo, quint16 priv, Machine machine, bool withVersion)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    // The lock covers the whole build too, so two threads never run tools on the same files at
    // once and each key is built only once.
    const QMutexLocker lock(&mutex);
    const QString key = QStringLiteral("%1.%2.%3.%4/%5/%6")
                            .arg(major).arg(minor).arg(buildNo).arg(priv).arg(int(machine)).arg(int(withVersion));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, build(major, minor, buildNo, priv, machine, withVersion));
    return *it;
}

} // namespace

QByteArray executableWithVersion(quint16 major, quint16 minor, quint16 build, quint16 priv, Machine machine)
{
    return cached(major, minor, build, priv, machine, true);
}

// The zeros only fill the cache key; withVersion false means no resource is made.
QByteArray executableWithoutVersion(Machine machine) { return cached(0, 0, 0, 0, machine, false); }

void writeFile(const QString& path, const QByteArray& bytes, qint64 padToSize)
{
    // A padToSize of 0 or less means no padding; a size equal to the executable's is allowed and
    // writes the bytes unchanged.
    if (padToSize > 0 && padToSize < bytes.size())
        throw std::runtime_error("PE fixture: the executable is already longer than the size asked for");
    QFile f(path);
    // resize() grows the file past the written bytes, filling the gap with zeros.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        (padToSize > 0 && !f.resize(padToSize)))
        throw std::runtime_error(("PE fixture: cannot write " + path).toStdString());
}

} // namespace pe_fixture

QString makeGta2Exe(const QString& dir, quint16 major, quint16 minor, quint16 build, quint16 priv, qint64 padToSize)
{
    const QString path = QDir(dir).filePath(QStringLiteral("gta2.exe"));
    // Always a PE32 file, from executableWithVersion's default machine.
    pe_fixture::writeFile(path, pe_fixture::executableWithVersion(major, minor, build, priv), padToSize);
    return path;
}
