/*
 * Builds the tests' gta2.exe with the mingw-w64 tools, copies it into folders on request, and
 * reads back the line log it writes. executable() builds on first use under a mutex and keeps the
 * bytes in a static, so each install() after the first only writes a file. The temporary build
 * folder is static too, so it lasts until the test program ends. Log reads its file again on every
 * call and splits it into runs at each "start " line. Its static helpers pick fields out of one
 * run's lines by their position among space-separated words.
 */
#include "Gta2Standin.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace gta2_standin {
namespace {

// A log past this is a stand-in gone wrong, not something to read whole.
constexpr qint64 kMaxLogBytes = 4 * 1024 * 1024;

QString sourceDir() { return QStringLiteral(SKELMAR_SOURCE_DIR "/tests/support/gta2-standin"); }

// Throws with the first 8 KiB of the tool's merged output when the tool does not start within 10
// s, runs past two minutes, crashes or exits non-zero, so build() goes on only after each step has
// succeeded.
void run(const QString& workDir, const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(("GTA2 stand-in: cannot start " + program + " (install gcc-mingw-w64-i686: scripts/deps)")
                                     .toStdString());
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("GTA2 stand-in: " + program + " " + arguments.join(' ') + " failed: "
                                  + QString::fromLocal8Bit(p.readAll().left(8192)))
                                     .toStdString());
}

QByteArray build()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("GTA2 stand-in: cannot create a temporary folder");
    const QString resource = dir.filePath(QStringLiteral("version.o"));
    const QString exe = dir.filePath(QStringLiteral("gta2.exe"));
    // windres preprocesses with the target's gcc by default; the host's cpp does the same job.
    run(dir.path(), QStringLiteral("i686-w64-mingw32-windres"),
        {QStringLiteral("--preprocessor=cpp"), QStringLiteral("-O"), QStringLiteral("coff"), QStringLiteral("-o"), resource,
         sourceDir() + QStringLiteral("/version.rc")});
    // Links the resource object made by the step above into the executable; -mwindows makes it a
    // windowed program and -s strips its symbols.
    run(dir.path(), QStringLiteral("i686-w64-mingw32-gcc"),
        {QStringLiteral("-std=c99"), QStringLiteral("-O1"), QStringLiteral("-Wall"), QStringLiteral("-Wextra"),
         QStringLiteral("-mwindows"), QStringLiteral("-s"), QStringLiteral("-o"), exe,
         sourceDir() + QStringLiteral("/gta2standin.c"), resource});
    QFile f(exe);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("GTA2 stand-in: cannot read " + exe).toStdString());
    return f.readAll();
}

const QByteArray& executable()
{
    static QMutex mutex;
    static QByteArray bytes;
    const QMutexLocker lock(&mutex);
    // An empty array means not built yet; a build that throws leaves it empty, so the next call
    // tries the build again.
    if (bytes.isEmpty())
        bytes = build();
    return bytes;
}

// Fields are space-separated words counted from 0: field("value NAME 4 0a00", 2) is "4" and field
// 3 is "0a00".
QString field(const QString& line, int index) { return line.section(u' ', index, index); }

std::optional<QString> valueLine(const QStringList& run, const QString& name)
{
    for (const QString& line : run) {
        if (field(line, 0) == u"value" && field(line, 1) == name)
            return line;
    }
    return std::nullopt;
}

} // namespace

QString install(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("gta2.exe"));
    const QByteArray& bytes = executable();
    QFile f(path);
    // A short write counts as failure, just as a failed open does.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("GTA2 stand-in: cannot write " + path).toStdString());
    return path;
}

QStringList Log::lines() const
{
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most kMaxLogBytes are read, and carriage returns from Windows line ends are dropped
    // before the split.
    QString text = QString::fromLocal8Bit(f.read(kMaxLogBytes));
    text.remove(u'\r');
    // Splitting "a\nb\n" gives a, b and an empty string, and removeLast drops the empty string;
    // for "a\nb" it drops the unfinished b. An empty file gives no lines.
    QStringList out = text.split(u'\n');
    // A line still being written is not a line yet.
    out.removeLast();
    return out;
}

QStringList Log::run(int n) const
{
    QStringList out;
    // seen starts at -1, so the first "start " line makes it 0, and lines before any start belong
    // to no run. For starts A, B and C, run(1) returns B's start line and each line up to C's, and
    // the loop stops at C.
    int seen = -1;
    for (const QString& line : lines()) {
        if (line.startsWith(QStringLiteral("start ")))
            ++seen;
        if (seen == n)
            out << line;
        else if (seen > n)
            break;
    }
    return out;
}

int Log::starts() const
{
    int count = 0;
    for (const QString& line : lines())
        count += line.startsWith(QStringLiteral("start ")) ? 1 : 0;
    return count;
}

std::optional<QByteArray> Log::valueBytes(const QStringList& run, const QString& name)
{
    const auto line = valueLine(run, name);
    if (!line)
        return std::nullopt;
    // The fourth field is the value as hex text, turned back into bytes: "0a00" gives 0x0a, 0x00.
    return QByteArray::fromHex(field(*line, 3).toLatin1());
}

std::optional<int> Log::valueType(const QStringList& run, const QString& name)
{
    const auto line = valueLine(run, name);
    if (!line)
        return std::nullopt;
    return field(*line, 2).toInt();
}

QStringList Log::arguments(const QStringList& run)
{
    QStringList out;
    for (const QString& line : run) {
        // Argument 0 is the program itself and is skipped. section(u' ', 2) keeps everything from
        // the third field on, so an argument that contains spaces stays whole.
        if (line.startsWith(QStringLiteral("arg ")) && field(line, 1) != u"0")
            out << line.section(u' ', 2);
    }
    return out;
}

QString Log::workingFolder(const QStringList& run)
{
    for (const QString& line : run) {
        if (line.startsWith(QStringLiteral("cwd ")))
            return line.mid(4);
    }
    return QString();
}

QStringList Log::keyEvents(const QStringList& run)
{
    static const QStringList kinds = {QStringLiteral("keydown"), QStringLiteral("keyup"), QStringLiteral("syskeydown"),
                                      QStringLiteral("syskeyup"), QStringLiteral("char"), QStringLiteral("syschar")};
    QStringList out;
    for (const QString& line : run) {
        // Only the first word is compared with the key kinds; matching lines are kept whole and in
        // log order.
        if (kinds.contains(field(line, 0)))
            out << line;
    }
    return out;
}

bool Log::windowShown(const QStringList& run)
{
    for (const QString& line : run) {
        if (line.startsWith(QStringLiteral("window ")))
            return true;
    }
    return false;
}

} // namespace gta2_standin
