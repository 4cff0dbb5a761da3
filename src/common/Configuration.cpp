/*
 * Gives the same configuration values as the config functions, but reads them from the ini file
 * whose path the object holds; main builds one and hands it to the program runner and the
 * services. Every getter goes through value(), which opens the file anew on each call. ofHome
 * names the home's skelmar.ini, and an empty path makes every value its built-in default. On/off
 * values are matched as trimmed, lowered words with isOneOf.
 */
#include "Configuration.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <utility>

namespace {
// The comparison is exact and case-sensitive, so callers trim and lower the text first.
bool isOneOf(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text == QLatin1String(word))
            return true;
    return false;
}
} // namespace

Configuration::Configuration(QString iniPath) : iniPath_(std::move(iniPath)) {}

Configuration Configuration::ofHome(const QString& home) { return Configuration(home + QStringLiteral("/skelmar.ini")); }

QString Configuration::value(const QString& section, const QString& key, const QString& builtInDefault) const
{
    // With no path, nothing is read from disk and each getter returns its built-in default.
    if (iniPath_.isEmpty())
        return builtInDefault;
    QSettings ini(iniPath_, QSettings::IniFormat);
    return ini.value(section + u'/' + key, builtInDefault).toString();
}

QString Configuration::lobbyValue(const char* key, const char* builtIn) const
{
    return value(QStringLiteral("lobby"), QLatin1String(key), QLatin1String(builtIn));
}

QString Configuration::gta2Runner() const
{
    return value(QStringLiteral("gta2"), QStringLiteral("runner"), QStringLiteral("wine"));
}

QString Configuration::soundDevice() const
{
    // There is no default device: a missing or blank value gives an empty text.
    return value(QStringLiteral("sound"), QStringLiteral("device"), QString()).trimmed();
}

QString Configuration::bootstrapDirect() const
{
    return value(QStringLiteral("bootstrap"), QStringLiteral("direct"), QStringLiteral("skelmar.example.net/lobby/bootstrap.txt"));
}

QString Configuration::bootstrapProxy() const
{
    return value(QStringLiteral("bootstrap"), QStringLiteral("proxy"),
                 QStringLiteral("http://skelmar.example.net/lobby/bootstrap.txt"));
}

QString Configuration::lobbyChannel() const { return lobbyValue("channel", "skelmar"); }
QString Configuration::lobbyKey() const { return lobbyValue("key", "abc"); }
QString Configuration::lobbyHost() const { return lobbyValue("host", "irc.skelmar.example.net"); }
QString Configuration::lobbyPort() const { return lobbyValue("port", "6667"); }
QString Configuration::lobbyPassword() const { return lobbyValue("password", "vell"); }
QString Configuration::reportNick() const { return lobbyValue("report_nick", "Brannoc"); }

bool Configuration::lobbyReconnect() const
{
    // Only no, false, off or 0 turn reconnecting off; any other text, an empty value included,
    // leaves it on.
    return !isOneOf(lobbyValue("reconnect", "yes").trimmed().toLower(), {"no", "false", "off", "0"});
}

QString Configuration::lobbyTlsText() const { return lobbyValue("tls", "no"); }

std::optional<bool> Configuration::lobbyTls() const
{
    const QString text = lobbyTlsText().trimmed().toLower();
    if (isOneOf(text, {"yes", "true", "on", "1"}))
        return true;
    // An empty value counts as off; a word in neither list, such as "enabled", gives nothing.
    if (text.isEmpty() || isOneOf(text, {"no", "false", "off", "0"}))
        return false;
    return std::nullopt;
}

QString Configuration::lobbyTlsCa() const
{
    const QString path = lobbyValue("tls_ca", "").trimmed();
    if (path.isEmpty())
        return path;
    // A relative path is taken from the ini file's own folder: for ofHome("/h"), "ca.pem" becomes
    // "/h/ca.pem". An absolute path is kept as written.
    return QDir(QFileInfo(iniPath_).absolutePath()).absoluteFilePath(path);
}

QString Configuration::communityDomain() const
{
    return value(QStringLiteral("links"), QStringLiteral("community_domain"), QStringLiteral("www.skelmar.example.net"));
}
QString Configuration::statusDomain() const
{
    return value(QStringLiteral("links"), QStringLiteral("status_domain"), QStringLiteral("status.skelmar.example.net"));
}
QString Configuration::communityUrl() const
{
    return value(QStringLiteral("links"), QStringLiteral("community_url"), QStringLiteral("http://www.skelmar.example.net/"));
}
QString Configuration::donateUrl() const
{
    return value(QStringLiteral("links"), QStringLiteral("donate_url"), QStringLiteral("http://www.skelmar.example.net/donate"));
}
