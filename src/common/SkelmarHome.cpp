/*
 * Finds the per-user home folder, creates it when missing, and returns its absolute path.
 */
#include "SkelmarHome.h"

#include <QDir>
#include <QStandardPaths>

QString skelmarHome()
{
    QString home = qEnvironmentVariable("SKELMAR_HOME");
    if (home.isEmpty()) {
        home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // With no configuration location known, a hidden .skelmar under the home folder is used.
        home = home.isEmpty() ? QDir::homePath() + QStringLiteral("/.skelmar") : home + QStringLiteral("/skelmar");
    }
    QDir().mkpath(home);
    return QDir(home).absolutePath();
}
