#pragma once
#include <QDateTime>
#include <QFile>
#include <QString>

// Writes a settings file that the program reads on its next use. The program reads it through
// Qt's settings cache, which sees a change by the file's size and modification time only: a
// rewrite of the same size within one tick of the file system's clock would go unseen (tests
// rewrite in well under a millisecond), so every write is given a later time than the last.
inline bool writeIniFile(const QString& path, const QByteArray& text)
{
    static int writes = 0;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush() &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(++writes), QFileDevice::FileModificationTime);
}
