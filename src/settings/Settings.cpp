#include "Settings.h"

#include "CountryTable.h"
#include "FirstRunDefaults.h"

namespace {

const QString SettingsKey = QStringLiteral("SOFTWARE\\Skelmar");

// A value that is missing reads as empty and equals ""; an empty stored text is treated the
// same way, so it takes the default instead of failing as "not a number".
bool isUnset(const Variant& v) { return v.length() == 0; }

AppError invalidPropertyValue()
{
    return AppError(Settings::ErrInvalidPropertyValue, executableName(), QStringLiteral("Invalid property value"));
}

// A check state must be a number (letters raise a type mismatch) and one of the three states.
int checkStateOf(const Variant& stored)
{
    const qint32 state = stored.toInt32();
    if (state < 0 || state > 2)
        throw invalidPropertyValue();
    return state;
}

// A list position: a number (letters raise a type mismatch) from -1, no country, to the last
// country.
int countryPositionOf(const Variant& stored)
{
    const qint32 index = stored.toInt32();
    if (index < -1 || index >= CountryCount)
        throw invalidPropertyValue();
    return index;
}

// Written back without a trailing ".0" or exponent for ordinary whole numbers.
QString decimalText(double value) { return QString::number(value, 'g', 15); }

// The boxes hold a few characters, and put their default back for anything but a number: the
// ping box for any text, the port box for any text but the empty one it starts with.
QString pingBoxText(const QString& text)
{
    const QString kept = text.left(Settings::PingMaxLength);
    return Settings::isNumberText(kept) ? kept : Settings::DefaultPing;
}

QString proxyPortBoxText(const QString& text)
{
    const QString kept = text.left(Settings::ProxyPortMaxLength);
    return kept.isEmpty() || Settings::isNumberText(kept) ? kept : Settings::DefaultProxyPort;
}

// The saved form of the country position: -1 ("nothing chosen") becomes "FFFF".
QString countryCodeOfSavedIndex(int index) { return QString::number(quint16(qint16(index)), 16).toUpper(); }

QString countryNameAt(int index) { return index >= 0 && index < CountryCount ? countryNames().at(index) : QString(); }

int checkSlot(Settings::Check which) { return int(which); }

} // namespace

Settings::Settings(RegistryStore& store, QObject* parent) : QObject(parent), registry_(store) {}

Settings::~Settings() = default;

bool Settings::isNumberText(const QString& text)
{
    double ignored = 0;
    return numbers::parse(text, ignored);
}

QString Settings::storeName(Check which)
{
    switch (which) {
    case Check::Flash1: return QStringLiteral("Flash1");
    case Check::Flash2: return QStringLiteral("Flash2");
    case Check::Flash3: return QStringLiteral("Flash3");
    case Check::Sound1: return QStringLiteral("Sound1");
    case Check::Sound2: return QStringLiteral("Sound2");
    case Check::Sound3: return QStringLiteral("Sound3");
    case Check::UseProxy: return QStringLiteral("ProxyEnable");
    case Check::DisableKeys: return QStringLiteral("DisableKeys");
    case Check::TimeStamps: return QStringLiteral("timestamp");
    }
    return QString();
}

void Settings::ensureLoaded() const
{
    if (!loaded_)
        const_cast<Settings*>(this)->load();
}

const Settings::Values& Settings::values() const
{
    ensureLoaded();
    return values_;
}

int Settings::check(Check which) const { return values().checks[checkSlot(which)]; }
int Settings::countryIndex() const { return values().country; }
int Settings::location1Index() const { return values().location1; }
int Settings::location2Index() const { return values().location2; }
QString Settings::location1Name() const { return countryNameAt(values().location1); }
QString Settings::location2Name() const { return countryNameAt(values().location2); }
QString Settings::pingText() const { return values().ping; }
QString Settings::proxyServer() const { return values().proxyServer; }
QString Settings::proxyPortText() const { return values().proxyPort; }
bool Settings::openRouterPorts() const { return values().openRouterPorts; }
bool Settings::desktopNotifications(bool notificationAreaAvailable) const
{
    return values().desktopNotifications.value_or(!notificationAreaAvailable);
}
bool Settings::reconnect() const { return values().reconnect; }

template <typename T>
void Settings::edit(T& field, const T& value)
{
    ensureLoaded();
    if (field == value)
        return;
    field = value;
    emit changed();
}

void Settings::setCheck(Check which, int state)
{
    if (state < 0 || state > 2)
        throw invalidPropertyValue();
    edit(values_.checks[checkSlot(which)], state);
}

void Settings::setCountryIndex(int index) { edit(values_.country, index < -1 || index >= CountryCount ? -1 : index); }
void Settings::setLocation1Index(int index) { edit(values_.location1, index < -1 || index >= CountryCount ? -1 : index); }
void Settings::setLocation2Index(int index) { edit(values_.location2, index < -1 || index >= CountryCount ? -1 : index); }
void Settings::setPingText(const QString& text) { edit(values_.ping, text); }
void Settings::setProxyServer(const QString& text) { edit(values_.proxyServer, text); }
void Settings::setProxyPortText(const QString& text) { edit(values_.proxyPort, text); }
void Settings::setOpenRouterPorts(bool open)
{
    ensureLoaded();
    values_.openRouterPortsChosen = true;
    edit(values_.openRouterPorts, open);
}

void Settings::setDesktopNotifications(bool on)
{
    ensureLoaded();
    if (values_.desktopNotifications == on)
        return;
    values_.desktopNotifications = on;
    emit changed();
}

void Settings::setReconnect(bool on)
{
    ensureLoaded();
    values_.reconnectChosen = true;
    edit(values_.reconnect, on);
}

void Settings::discardEdits()
{
    loaded_ = false;
    emit changed();
}

Variant Settings::readSetting(const QString& name)
{
    registry_.setClassKey(hkey::LocalMachine);
    registry_.setSectionKey(SettingsKey);
    registry_.setValueKey(name);
    return registry_.Value();
}

void Settings::writeSetting(const QString& name, const Variant& value)
{
    registry_.setClassKey(hkey::LocalMachine);
    registry_.setSectionKey(SettingsKey);
    registry_.setValueKey(name);
    registry_.setValueType(regtype::Sz);
    registry_.setValue(value);
}

void Settings::load()
{
    // Marked first: a value that cannot be used stops the load, and what was read before it
    // is what the program goes on with.
    loaded_ = true;
    values_ = Values{};
    loadProxy(values_);
    loadCountry(values_);
    loadLocations(values_);
    loadPing(values_);
    loadAlerts(values_);
    loadDisplayAndKeys(values_);
    loadRouterPorts(values_);
    loadDesktopNotifications(values_);
    loadReconnect(values_);
}

void Settings::loadProxy(Values& v)
{
    int& useProxy = v.checks[checkSlot(Check::UseProxy)];
    const Variant enable = readSetting(QStringLiteral("ProxyEnable"));
    if (!isUnset(enable)) {
        useProxy = checkStateOf(enable);
        v.proxyServer = readSetting(QStringLiteral("ProxyServer")).toText();
        v.proxyPort = proxyPortBoxText(readSetting(QStringLiteral("ProxyPort")).toText());
        return;
    }
    if (const std::optional<FirstRunProxy> proxy = firstRunProxy(registry_)) {
        v.proxyServer = proxy->server;
        v.proxyPort = proxyPortBoxText(proxy->port);
        useProxy = isUnset(proxy->enable) ? 0 : checkStateOf(proxy->enable);
    }
}

void Settings::loadCountry(Values& v)
{
    // Choosing a country also moves the first watched country to it.
    const auto choose = [&v](int index) {
        if (index != v.country)
            v.location1 = index;
        v.country = index;
    };
    const Variant stored = readSetting(QStringLiteral("Country"));
    if (!isUnset(stored)) {
        if (stored.leadingNumber() < CountryCount) {
            const int index = countryPositionOf(stored);
            choose(index);
            countryCode_ = countryCodeOfIndex(index);
        }
        return;
    }
    const QString detectedCountry = geoNationLookup(firstRunNation(registry_));
    if (detectedCountry == QStringLiteral("unknown")) {
        choose(-1);
        countryCode_ = QStringLiteral("-");
        return;
    }
    // Every name of the nation table is in the list; should one ever be missing, the search
    // ends on the last entry as a walk through the list would.
    const int found = int(countryNames().indexOf(detectedCountry));
    const int index = found >= 0 ? found : CountryCount - 1;
    choose(index);
    countryCode_ = countryCodeOfIndex(index);
}

void Settings::loadLocations(Values& v)
{
    const Variant location1 = readSetting(QStringLiteral("Location1"));
    if (isUnset(location1)) {
        v.location1 = v.country;
        return;
    }
    // 0 also for text that is no number; past the last country the position stays as it was.
    const auto apply = [](int& position, const Variant& stored) {
        const double number = stored.leadingNumber();
        if (number == 0)
            position = 0;
        else if (number < CountryCount)
            position = countryPositionOf(stored);
    };
    apply(v.location1, location1);
    apply(v.location2, readSetting(QStringLiteral("Location2")));
}

void Settings::loadPing(Values& v)
{
    const Variant stored = readSetting(QStringLiteral("Ping"));
    v.ping = isUnset(stored) ? DefaultPing : pingBoxText(decimalText(stored.leadingNumber()));
}

void Settings::loadAlerts(Values& v)
{
    bool flash3Stored = false;
    for (Check which : {Check::Flash1, Check::Flash2, Check::Flash3, Check::Sound1, Check::Sound2, Check::Sound3}) {
        const Variant stored = readSetting(storeName(which));
        v.checks[checkSlot(which)] = isUnset(stored) ? 0 : checkStateOf(stored);
        if (which == Check::Flash3)
            flash3Stored = !isUnset(stored);
    }
    // Alerts for close games are on for a new user.
    if (!flash3Stored)
        v.checks[checkSlot(Check::Flash3)] = 1;
}

void Settings::loadDisplayAndKeys(Values& v)
{
    // Names compare without regard to case: "Timestamp" is the "timestamp" that save() writes.
    for (const auto& [name, which] : {std::pair{QStringLiteral("DisableKeys"), Check::DisableKeys},
                                      std::pair{QStringLiteral("Timestamp"), Check::TimeStamps}}) {
        const Variant stored = readSetting(name);
        v.checks[checkSlot(which)] = isUnset(stored) ? 1 : checkStateOf(stored);
    }
}

void Settings::loadRouterPorts(Values& v)
{
    // Only a stored "0" switches it off: this setting came later, and a value it cannot read
    // must not stop the others from loading.
    const QString stored = readSetting(QStringLiteral("OpenRouterPorts")).toText().trimmed();
    v.openRouterPorts = stored != QLatin1String("0");
    v.openRouterPortsChosen = !stored.isEmpty();
}

void Settings::loadDesktopNotifications(Values& v)
{
    // Came later too: "1" and "0" are a choice, anything else leaves the default standing.
    const QString stored = readSetting(QStringLiteral("DesktopNotifications")).toText().trimmed();
    if (stored == QLatin1String("1") || stored == QLatin1String("0"))
        v.desktopNotifications = stored == QLatin1String("1");
    else
        v.desktopNotifications.reset();
}

void Settings::loadReconnect(Values& v)
{
    // As with the router ports: only a stored "0" turns it off.
    const QString stored = readSetting(QStringLiteral("Reconnect")).toText().trimmed();
    v.reconnect = stored != QLatin1String("0");
    v.reconnectChosen = !stored.isEmpty();
}

void Settings::save()
{
    ensureLoaded();
    const Values& v = values_;
    writeSetting(QStringLiteral("Country"), Variant::fromInt32(v.country));
    countryCode_ = countryCodeOfSavedIndex(v.country);
    writeSetting(QStringLiteral("ProxyEnable"), Variant::fromInt32(v.checks[checkSlot(Check::UseProxy)]));
    writeSetting(QStringLiteral("ProxyServer"), v.proxyServer);
    writeSetting(QStringLiteral("ProxyPort"), v.proxyPort);
    writeSetting(QStringLiteral("Location1"), Variant::fromInt32(v.location1));
    writeSetting(QStringLiteral("Location2"), Variant::fromInt32(v.location2));
    writeSetting(QStringLiteral("Ping"), v.ping);
    for (Check which : {Check::Flash1, Check::Flash2, Check::Flash3, Check::Sound1, Check::Sound2, Check::Sound3,
                        Check::DisableKeys, Check::TimeStamps})
        writeSetting(storeName(which), Variant::fromInt32(v.checks[checkSlot(which)]));
    // Written once it was chosen: until then the default stands, and the stored settings of
    // users who never saw this choice stay as they were.
    if (v.openRouterPortsChosen)
        writeSetting(QStringLiteral("OpenRouterPorts"), Variant::fromInt32(v.openRouterPorts ? 1 : 0));
    if (v.desktopNotifications)
        writeSetting(QStringLiteral("DesktopNotifications"), Variant::fromInt32(*v.desktopNotifications ? 1 : 0));
    if (v.reconnectChosen)
        writeSetting(QStringLiteral("Reconnect"), Variant::fromInt32(v.reconnect ? 1 : 0));
    // Stored: from now on the store holds the settings. A failed write leaves the edits in
    // place, so saving again once the cause is gone stores them all.
    loaded_ = false;
}
