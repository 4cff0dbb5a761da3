/*
 * Gives the program file's base name for error sources, or "skelmar" when there is no application
 * or the name is empty.
 */
#include "AppError.h"

#include <QCoreApplication>
#include <QFileInfo>

QString executableName()
{
    if (QCoreApplication::instance()) {
        const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!base.isEmpty())
            return base;
    }
    return QStringLiteral("skelmar");
}
