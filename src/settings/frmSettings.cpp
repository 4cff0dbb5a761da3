#include "frmSettings.h"

#include "CountryTable.h"
#include "FirstRunDefaults.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QString SettingsKey = QStringLiteral("SOFTWARE\\Skelmar");
const QString DefaultPing = QStringLiteral("150");
const QString DefaultProxyPort = QStringLiteral("8080");

// A value that is missing reads as empty and equals ""; an empty stored text is treated the
// same way, so it takes the default instead of failing as "not a number".
bool isUnset(const Variant& v) { return v.length() == 0; }

bool isNumber(const QString& text)
{
    double ignored = 0;
    return numbers::parse(text, ignored);
}

AppError invalidPropertyValue()
{
    return AppError(SettingCheckBox::ErrInvalidPropertyValue, executableName(), QStringLiteral("Invalid property value"));
}

// A stored list position: a number (letters raise a type mismatch) from -1, which clears
// the selection, to the last entry.
int listIndexOf(const Variant& stored, const QComboBox* list)
{
    const qint32 index = stored.toInt32();
    if (index < -1 || index >= list->count())
        throw invalidPropertyValue();
    return index;
}

// A stored check box state must be a number (letters raise a type mismatch); the box itself
// refuses numbers other than 0, 1 and 2.
int checkValueOf(const Variant& stored) { return stored.toInt32(); }

// Written back without a trailing ".0" or exponent for ordinary whole numbers.
QString decimalText(double value) { return QString::number(value, 'g', 15); }

// The saved form of the country list position: -1 ("nothing chosen") becomes "FFFF".
QString countryCodeOfSavedIndex(int index) { return QString::number(quint16(qint16(index)), 16).toUpper(); }

} // namespace

frmSettings* frmSettings::instance_ = nullptr;

frmSettings* frmSettings::instance()
{
    if (!instance_) {
        instance_ = new frmSettings;
        instance_->Form_Load();
    }
    return instance_;
}

bool frmSettings::isLoaded() { return instance_ != nullptr; }

void frmSettings::unload()
{
    frmSettings* dialog = instance_;
    instance_ = nullptr;
    delete dialog;
}

frmSettings::frmSettings()
{
    buildLayout();
    connect(cboCountry, &QComboBox::currentIndexChanged, this, &frmSettings::cboCountry_Click);
    connect(txtPing, &QLineEdit::textChanged, this, &frmSettings::txtPing_Change);
    connect(txtProxyPort, &QLineEdit::textChanged, this, &frmSettings::txtProxyPort_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
}

frmSettings::~frmSettings()
{
    if (instance_ == this)
        instance_ = nullptr;
}

void frmSettings::cboCountry_Click(int index) { cboLocation1->setCurrentIndex(index); }

void frmSettings::txtPing_Change(const QString& text)
{
    if (!isNumber(text))
        txtPing->setText(DefaultPing);
}

void frmSettings::txtProxyPort_Change(const QString& text)
{
    if (!isNumber(text))
        txtProxyPort->setText(DefaultProxyPort);
}

void frmSettings::cmdOK_Click()
{
    try {
        saveSettings();
    } catch (const AppError& e) {
        // The dialog stays open with everything the user entered, so pressing OK again
        // after the cause is fixed saves it all.
        Dialogs::current().message(
            this,
            QStringLiteral("The settings could not be saved:\n%1\n\nYour changes are still in the settings window. "
                           "Make sure the settings store can be written (free disk space, write permission; on Windows, "
                           "HKEY_LOCAL_MACHINE needs administrator rights), then press OK again.")
                .arg(e.description()),
            QStringLiteral("Skelmar"), Dialogs::Icon::Critical);
        return;
    }
    discard();
}

void frmSettings::cmdCancel_Click() { discard(); }

void frmSettings::reject() { discard(); }

void frmSettings::discard()
{
    hide();
    if (instance_ == this)
        instance_ = nullptr;
    deleteLater();
}

Variant frmSettings::readSetting(const QString& name)
{
    settingsRegistry.setClassKey(hkey::LocalMachine);
    settingsRegistry.setSectionKey(SettingsKey);
    settingsRegistry.setValueKey(name);
    return settingsRegistry.Value();
}

void frmSettings::writeSetting(const QString& name, const Variant& value)
{
    settingsRegistry.setClassKey(hkey::LocalMachine);
    settingsRegistry.setSectionKey(SettingsKey);
    settingsRegistry.setValueKey(name);
    settingsRegistry.setValueType(regtype::Sz);
    settingsRegistry.setValue(value);
}

void frmSettings::Form_Load()
{
    fillCountryLists();
    setWindowIcon(QApplication::windowIcon());
    loadProxy();
    loadCountry();
    loadLocations();
    loadPing();
    loadAlerts();
    loadDisplayAndKeys();
}

void frmSettings::fillCountryLists()
{
    if (cboCountry->count() >= 2)
        return;
    // Position in every list is the country number, so all three get the whole table in
    // order. A list that receives its first entry selects it by itself; a new load starts
    // with nothing selected, so that is undone without telling cboCountry_Click.
    for (QComboBox* list : {cboCountry, cboLocation1, cboLocation2}) {
        const QSignalBlocker quiet(list);
        list->addItems(countryNames());
        list->setCurrentIndex(-1);
    }
}

void frmSettings::loadProxy()
{
    const Variant enable = readSetting(QStringLiteral("ProxyEnable"));
    if (!isUnset(enable)) {
        chkUseProxy->setValue(checkValueOf(enable));
        txtProxyServer->setText(readSetting(QStringLiteral("ProxyServer")).toText());
        txtProxyPort->setText(readSetting(QStringLiteral("ProxyPort")).toText());
        return;
    }
    if (const std::optional<FirstRunProxy> proxy = firstRunProxy(settingsRegistry)) {
        txtProxyServer->setText(proxy->server);
        txtProxyPort->setText(proxy->port);
        chkUseProxy->setValue(isUnset(proxy->enable) ? 0 : checkValueOf(proxy->enable));
    }
}

void frmSettings::loadCountry()
{
    const Variant stored = readSetting(QStringLiteral("Country"));
    if (!isUnset(stored)) {
        if (stored.leadingNumber() < CountryCount) {
            const int index = listIndexOf(stored, cboCountry);
            cboCountry->setCurrentIndex(index);
            countryCode() = countryCodeOfIndex(index);
        }
        return;
    }
    const QString detectedCountry = geoNationLookup(firstRunNation(settingsRegistry));
    if (detectedCountry == QStringLiteral("unknown")) {
        cboCountry->setCurrentIndex(-1);
        countryCode() = QStringLiteral("-");
        return;
    }
    // Every name of the nation table is in the list; should one ever be missing, the search
    // ends on the last entry as a walk through the list would.
    const int found = countryNames().indexOf(detectedCountry);
    const int index = found >= 0 ? found : cboCountry->count() - 1;
    cboCountry->setCurrentIndex(index);
    countryCode() = countryCodeOfIndex(index);
}

void frmSettings::loadLocations()
{
    const Variant location1 = readSetting(QStringLiteral("Location1"));
    if (isUnset(location1)) {
        cboLocation1->setCurrentIndex(cboCountry->currentIndex());
        return;
    }
    const auto apply = [](QComboBox* list, const Variant& stored) {
        const double number = stored.leadingNumber();
        if (number == 0)
            list->setCurrentIndex(0);
        else if (number < CountryCount)
            list->setCurrentIndex(listIndexOf(stored, list));
    };
    apply(cboLocation1, location1);
    apply(cboLocation2, readSetting(QStringLiteral("Location2")));
}

void frmSettings::loadPing()
{
    const Variant stored = readSetting(QStringLiteral("Ping"));
    txtPing->setText(isUnset(stored) ? DefaultPing : decimalText(stored.leadingNumber()));
}

void frmSettings::loadAlerts()
{
    const std::pair<QString, SettingCheckBox*> boxes[] = {
        {QStringLiteral("Flash1"), chkFlash1}, {QStringLiteral("Flash2"), chkFlash2},
        {QStringLiteral("Flash3"), chkFlash3}, {QStringLiteral("Sound1"), chkSound1},
        {QStringLiteral("Sound2"), chkSound2}, {QStringLiteral("Sound3"), chkSound3},
    };
    bool flash3Stored = false;
    for (const auto& [name, box] : boxes) {
        const Variant stored = readSetting(name);
        box->setValue(isUnset(stored) ? 0 : checkValueOf(stored));
        if (box == chkFlash3)
            flash3Stored = !isUnset(stored);
    }
    // Alerts for close games are on for a new user.
    if (!flash3Stored)
        chkFlash3->setValue(1);
}

void frmSettings::loadDisplayAndKeys()
{
    for (const auto& [name, box] : {std::pair{QStringLiteral("DisableKeys"), chkDisable},
                                    std::pair{QStringLiteral("Timestamp"), chkTime}}) {
        const Variant stored = readSetting(name);
        box->setValue(isUnset(stored) ? 1 : checkValueOf(stored));
    }
}

void frmSettings::saveSettings()
{
    const int country = cboCountry->currentIndex();
    writeSetting(QStringLiteral("Country"), Variant::fromInt32(country));
    countryCode() = countryCodeOfSavedIndex(country);
    writeSetting(QStringLiteral("ProxyEnable"), Variant::fromInt32(chkUseProxy->value()));
    writeSetting(QStringLiteral("ProxyServer"), txtProxyServer->text());
    writeSetting(QStringLiteral("ProxyPort"), txtProxyPort->text());
    writeSetting(QStringLiteral("Location1"), Variant::fromInt32(cboLocation1->currentIndex()));
    writeSetting(QStringLiteral("Location2"), Variant::fromInt32(cboLocation2->currentIndex()));
    writeSetting(QStringLiteral("Ping"), txtPing->text());
    const std::pair<QString, const SettingCheckBox*> boxes[] = {
        {QStringLiteral("Flash1"), chkFlash1},     {QStringLiteral("Flash2"), chkFlash2},
        {QStringLiteral("Flash3"), chkFlash3},     {QStringLiteral("Sound1"), chkSound1},
        {QStringLiteral("Sound2"), chkSound2},     {QStringLiteral("Sound3"), chkSound3},
        {QStringLiteral("DisableKeys"), chkDisable}, {QStringLiteral("timestamp"), chkTime},
    };
    for (const auto& [name, box] : boxes)
        writeSetting(name, Variant::fromInt32(box->value()));
}
