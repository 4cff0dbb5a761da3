#include "Config.h"

#include "SkelmarHome.h"

#include <QSettings>

namespace config {

QString value(const QString& section, const QString& key, const QString& builtInDefault)
{
    QSettings ini(skelmarHome() + QStringLiteral("/skelmar.ini"), QSettings::IniFormat);
    return ini.value(section + u'/' + key, builtInDefault).toString();
}

QString gta2Runner() { return value(QStringLiteral("gta2"), QStringLiteral("runner"), QStringLiteral("wine")); }

} // namespace config
