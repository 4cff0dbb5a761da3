#include "WindowsPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

QString entryNameIgnoringCase(const QString& dir, const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u".." || QFileInfo::exists(dir + u'/' + name))
        return name;
    // Directory order is arbitrary; the smallest matching name keeps the answer stable.
    QString found;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString candidate = it.nextFileInfo().fileName();
        if (candidate.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || candidate < found))
            found = candidate;
    }
    return found.isEmpty() ? name : found;
}

#ifdef Q_OS_WIN

QString nativePathForWindowsPath(const QString& winPath) { return winPath; }

#else

namespace {

QString winePrefix()
{
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return prefix.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : prefix;
}

QString driveRoot(QChar letter)
{
    const QString prefix = winePrefix();
    const QString mapped = prefix + QStringLiteral("/dosdevices/") + letter.toLower() + u':';
    if (letter.toLower() == u'c') {
        const QString driveC = prefix + QStringLiteral("/drive_c");
        if (QFileInfo(driveC).isDir() || !QFileInfo(mapped).isDir())
            return driveC;
    }
    return mapped;
}

bool hasDriveLetter(const QString& path)
{
    return path.size() >= 2 && path.at(0).isLetter() && path.at(0).unicode() < 128 && path.at(1) == u':';
}

bool isSeparator(QChar c) { return c == u'\\' || c == u'/'; }

} // namespace

QString nativePathForWindowsPath(const QString& winPath)
{
    if (!hasDriveLetter(winPath))
        return winPath;
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList components = winPath.mid(2).split(separators, Qt::SkipEmptyParts);

    QString path = driveRoot(winPath.at(0));
    bool onDisk = QFileInfo(path).isDir();
    for (const QString& written : components) {
        const QString component = onDisk ? entryNameIgnoringCase(path, written) : written;
        path += u'/' + component;
        onDisk = onDisk && QFileInfo(path).isDir();
    }
    if (isSeparator(winPath.back()))
        path += u'/';
    return path;
}

#endif
