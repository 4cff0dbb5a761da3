#include "FirstRunDefaults.h"

#include "CountryTable.h"
#include "cRegistry.h"
#include "platform/DesktopLocale.h"

#include <QUrl>

namespace {

const QString GeoKey = QStringLiteral("Control Panel\\International\\Geo");
const QString InternetSettingsKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

Variant readUserValue(cRegistry& reg, const QString& key, const QString& name)
{
    reg.setClassKey(hkey::CurrentUser);
    reg.setSectionKey(key);
    reg.setValueKey(name);
    return reg.Value();
}

// A stored value as text; a byte array is no text the system would have written here.
QString textOf(const Variant& v)
{
    return v.kind() == Variant::Kind::Bytes ? QString() : v.toText();
}

// An empty value, or the number 1 where a server name belongs, sets no proxy.
bool isUsableProxyValue(const Variant& v)
{
    const QString text = textOf(v);
    if (text.isEmpty())
        return false;
    double number = 0;
    return !(numbers::parse(text, number) && number == 1);
}

} // namespace

FirstRunProxy splitProxyValue(const QString& value)
{
    const qsizetype colon = value.indexOf(u':');
    if (colon < 0)
        return {value, QString(), Variant()};
    return {value.left(colon), value.mid(colon + 1), Variant()};
}

std::optional<FirstRunProxy> proxyFromUrl(const QString& url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl parsed(trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("http://") + trimmed,
                      QUrl::StrictMode);
    // The proxy is used for plain HTTP requests; a SOCKS or TLS proxy would not understand them.
    if (!parsed.isValid() || parsed.host().isEmpty() || parsed.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const int port = parsed.port(80);
    return FirstRunProxy{parsed.host(), QString::number(port), Variant::fromInt32(1)};
}

QString firstRunNation(cRegistry& reg)
{
    const QString stored = textOf(readUserValue(reg, GeoKey, QStringLiteral("Nation")));
    if (!stored.isEmpty())
        return stored;
#ifdef Q_OS_WIN
    return QString();
#else
    return geoNationOfTerritory(desktopTerritoryCode());
#endif
}

std::optional<FirstRunProxy> firstRunProxy(cRegistry& reg)
{
    const Variant server = readUserValue(reg, InternetSettingsKey, QStringLiteral("ProxyServer"));
    if (isUsableProxyValue(server)) {
        FirstRunProxy proxy = splitProxyValue(textOf(server));
        proxy.enable = readUserValue(reg, InternetSettingsKey, QStringLiteral("ProxyEnable"));
        return proxy;
    }
#ifdef Q_OS_WIN
    return std::nullopt;
#else
    return proxyFromUrl(desktopHttpProxy());
#endif
}
