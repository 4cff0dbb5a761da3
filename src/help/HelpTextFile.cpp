/*
 * Builds the folders to search for the help text, picks the first that holds it, words the message
 * when none does, and reads it under a size limit. The list comes from the program's folder plus
 * two compiled-in data folders; find and notFoundMessage both go through pathIn, so the paths
 * tried and the paths reported are the same.
 */
#include "HelpTextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef SKELMAR_DATA_DIR_FROM_BIN
// Empty when the build sets nothing, and candidateFolders then skips that folder.
#define SKELMAR_DATA_DIR_FROM_BIN ""
#endif
#ifndef SKELMAR_INSTALLED_DATA_DIR
#define SKELMAR_INSTALLED_DATA_DIR ""
#endif

namespace helptext {

namespace {
// The help text is a few pages; anything this large is not it, and reading it whole would
// only cost memory.
constexpr qint64 kLargestHelpText = 4 * 1024 * 1024;

QString pathIn(const QString& folder) { return QDir::toNativeSeparators(folder + u'/' + QLatin1String(kFileName)); }
} // namespace

QStringList candidateFolders(const QString& programFolder, const QString& dataFolderFromProgram,
                             const QString& installedDataFolder)
{
    QStringList folders;
    // Empty folders are skipped and cleaned duplicates kept once, so a data folder that is the
    // program folder is searched a single time.
    const auto add = [&folders](const QString& folder) {
        if (folder.isEmpty())
            return;
        const QString clean = QDir::cleanPath(folder);
        if (!folders.contains(clean))
            folders << clean;
    };
    add(programFolder);
    // A relative data folder is taken from the program folder: "/opt/s/bin" with
    // "../share/skelmar" gives "/opt/s/share/skelmar" after cleanPath.
    if (!dataFolderFromProgram.isEmpty() && !programFolder.isEmpty())
        add(QDir(programFolder).filePath(dataFolderFromProgram));
    add(installedDataFolder);
    return folders;
}

QStringList candidateFolders(const QString& programFolder)
{
    return candidateFolders(programFolder, QStringLiteral(SKELMAR_DATA_DIR_FROM_BIN),
                            QStringLiteral(SKELMAR_INSTALLED_DATA_DIR));
}

QStringList candidateFolders() { return candidateFolders(QCoreApplication::applicationDirPath()); }

std::optional<QString> find(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = pathIn(folder);
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

QString notFoundMessage(const QStringList& folders)
{
    QStringList paths;
    for (const QString& folder : folders)
        paths << pathIn(folder);
    if (paths.isEmpty())
        return QLatin1String(kFileName) + QStringLiteral(" was not found");
    if (paths.size() == 1)
        return paths.first() + QStringLiteral(" was not found");
    // Three paths read "a, b and c were not found".
    const QString last = paths.takeLast();
    return paths.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last + QStringLiteral(" were not found");
}

std::optional<QString> read(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    if (file.size() > kLargestHelpText) {
        error = QStringLiteral("%1 is %2 bytes long, too long to be the help text").arg(path).arg(file.size());
        return std::nullopt;
    }
    // Reading at most one byte beyond the limit still catches a file larger than its reported
    // size, without reading all of it.
    const QByteArray bytes = file.read(kLargestHelpText + 1);
    if (bytes.size() > kLargestHelpText) {
        error = QStringLiteral("%1 is too long to be the help text").arg(path);
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

} // namespace helptext
