/*
 * Builds the on-disk path of a GTA2 voice file. Off Windows it walks the relative path one part at
 * a time, asking entryIgnoringCase for each part's real spelling inside the folder built so far.
 */
#include "AlertSoundPath.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
namespace {
QString entryIgnoringCase(const QString& dir, const QString& name)
{
    // An exact match skips listing the directory, which is the usual case and the cheaper one.
    if (QFileInfo::exists(dir + u'/' + name))
        return name;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}
} // namespace
#endif

QString alertSoundPath(const QString& gta2Folder, const QString& relativePath)
{
#ifdef Q_OS_WIN
    return gta2Folder + relativePath;
#else
    QString path = gta2Folder;
    while (path.endsWith(u'/'))
        path.chop(1);
    for (const QString& part : relativePath.split(u'\\', Qt::SkipEmptyParts)) {
        const QString dir = path.isEmpty() ? QStringLiteral("/") : path;
        path += u'/' + entryIgnoringCase(dir, part);
    }
    return path;
#endif
}
