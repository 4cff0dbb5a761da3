/*
 * Reads each configuration value by opening skelmar.ini in the home folder anew on every call,
 * falling back to the built-in default. Small helpers fix the section for the bootstrap, lobby and
 * links keys. The on/off values are parsed from free text.
 */
#include "Config.h"

#include "SkelmarHome.h"

#include <QDir>
#include <QSettings>

namespace config {

namespace {
QString bootstrapValue(const char* key, const char* builtIn)
{
    return value(QStringLiteral("bootstrap"), QLatin1String(key), QLatin1String(builtIn));
}
QString lobbyValue(const char* key, const char* builtIn)
{
    return value(QStringLiteral("lobby"), QLatin1String(key), QLatin1String(builtIn));
}
QString linksValue(const char* key, const char* builtIn)
{
    return value(QStringLiteral("links"), QLatin1String(key), QLatin1String(builtIn));
}
} // namespace

QString value(const QString& section, const QString& key, const QString& builtInDefault)
{
    // QSettings reads "section/key" as that key under [section]; a missing file, section or key
    // all give builtInDefault.
    QSettings ini(skelmarHome() + QStringLiteral("/skelmar.ini"), QSettings::IniFormat);
    return ini.value(section + u'/' + key, builtInDefault).toString();
}

QString gta2Runner() { return value(QStringLiteral("gta2"), QStringLiteral("runner"), QStringLiteral("wine")); }

QString bootstrapDirect() { return bootstrapValue("direct", "skelmar.example.net/lobby/bootstrap.txt"); }
QString bootstrapProxy() { return bootstrapValue("proxy", "http://skelmar.example.net/lobby/bootstrap.txt"); }

QString lobbyChannel() { return lobbyValue("channel", "skelmar"); }
QString lobbyKey() { return lobbyValue("key", "abc"); }
QString lobbyHost() { return lobbyValue("host", "irc.skelmar.example.net"); }
QString lobbyPort() { return lobbyValue("port", "6667"); }
QString lobbyPassword() { return lobbyValue("password", "vell"); }
QString reportNick() { return lobbyValue("report_nick", "Brannoc"); }
bool lobbyReconnect()
{
    // Only the four off words turn reconnecting off, after trimming and lowering: " Off " becomes
    // "off" and gives false, while "nope" or an empty value gives true.
    const QString text = lobbyValue("reconnect", "yes").trimmed().toLower();
    return !(text == QLatin1String("no") || text == QLatin1String("false") || text == QLatin1String("off") ||
             text == QLatin1String("0"));
}

QString lobbyTlsText() { return lobbyValue("tls", "no"); }

std::optional<bool> lobbyTls()
{
    const QString text = lobbyTlsText().trimmed().toLower();
    // Matching is on the trimmed, lowered text, so " YES " turns TLS on.
    if (text == u"yes" || text == u"true" || text == u"on" || text == u"1")
        return true;
    // An empty value counts as off, so "tls =" connects in the clear; a word outside both lists,
    // such as "enabled", gives nothing.
    if (text == u"no" || text == u"false" || text == u"off" || text == u"0" || text.isEmpty())
        return false;
    return std::nullopt;
}

QString lobbyTlsCa()
{
    const QString path = lobbyValue("tls_ca", "").trimmed();
    if (path.isEmpty())
        return path;
    // A relative path is taken from the home folder, so "ca.pem" becomes HOME/ca.pem; an absolute
    // path comes back unchanged.
    return QDir(skelmarHome()).absoluteFilePath(path);
}

QString communityDomain() { return linksValue("community_domain", "www.skelmar.example.net"); }
QString statusDomain() { return linksValue("status_domain", "status.skelmar.example.net"); }
QString communityUrl() { return linksValue("community_url", "http://www.skelmar.example.net/"); }
QString donateUrl() { return linksValue("donate_url", "http://www.skelmar.example.net/donate"); }

} // namespace config
