#include "DesktopTextViewer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace desktoptextviewer {

namespace {
// xdg-mime is a shell script that answers at once; a desktop that keeps it waiting longer
// than this gets the program's own viewer instead of a frozen window.
constexpr int kQueryTimeoutMs = 3000;

bool canRun(const QString& program)
{
    if (program.isEmpty())
        return false;
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QStringList envFolders(const char* name, const QString& fallback)
{
    QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        value = fallback;
    return value.split(u':', Qt::SkipEmptyParts);
}
} // namespace

QString queryDefaultHandlerId()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess query;
    query.setProgram(xdgMime);
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    query.setStandardInputFile(QProcess::nullDevice());
    query.start();
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished(1000);
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    // Some desktops answer with a list; the first is the default.
    const QString answer = QString::fromLocal8Bit(query.readAllStandardOutput().left(4096));
    const QStringList ids = answer.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    return ids.isEmpty() ? QString() : ids.first();
}

QStringList applicationFolders()
{
    QStringList folders;
    for (const QString& base : envFolders("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) +
                                   envFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        folders << QDir::cleanPath(base + QStringLiteral("/applications"));
    folders.removeDuplicates();
    return folders;
}

QString findDesktopFile(const QString& id, const QStringList& folders)
{
    // An id never holds a path of its own; one that tries to is not a desktop file id.
    if (id.isEmpty() || id.contains(u'/') || !id.endsWith(QLatin1String(".desktop")))
        return QString();
    for (const QString& folder : folders) {
        const QString direct = folder + u'/' + id;
        if (QFileInfo(direct).isFile())
            return direct;
        if (!id.contains(u'-'))
            continue;
        // Files in subfolders have ids made of their relative path with "-" for "/".
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(folder).relativeFilePath(path);
            if (relative.contains(u'/') && QString(relative).replace(u'/', u'-') == id)
                return path;
        }
    }
    return QString();
}

QString unusableBecause(const DesktopEntry& entry)
{
    if (entry.hidden)
        return QStringLiteral("it is marked hidden");
    if (entry.type != QLatin1String("Application"))
        return QStringLiteral("it is not an application");
    // Without a terminal around it such a viewer would run unseen.
    if (entry.terminal)
        return QStringLiteral("it runs in a terminal");
    if (!entry.tryExec.isEmpty() && !canRun(entry.tryExec))
        return entry.tryExec + QStringLiteral(" is not installed");
    const std::optional<QStringList> words = desktopentry::splitExec(entry.exec);
    if (!words || words->isEmpty())
        return QStringLiteral("its Exec line cannot be read");
    if (!canRun(words->first()))
        return words->first() + QStringLiteral(" is not installed");
    return QString();
}

std::optional<CommandLine> commandFor(const QString& file)
{
    const QString path = findDesktopFile(queryDefaultHandlerId(), applicationFolders());
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<DesktopEntry> entry = desktopentry::load(path);
    if (!entry || !unusableBecause(*entry).isEmpty())
        return std::nullopt;
    return desktopentry::commandFor(*entry, file);
}

} // namespace desktoptextviewer
