#include "frmSettings.h"


#include "settings/CountryTable.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSystemTrayIcon>

frmSettings::frmSettings(Settings& settings, Configuration configuration, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), notificationAreaAvailable(&QSystemTrayIcon::isSystemTrayAvailable), settings_(settings),
      dialogs_(dialogs), configuration_(std::move(configuration))
{
    buildLayout();
    connect(cboCountry, &QComboBox::currentIndexChanged, this, &frmSettings::cboCountry_Click);
    connect(txtPing, &QLineEdit::textChanged, this, &frmSettings::txtPing_Change);
    connect(txtProxyPort, &QLineEdit::textChanged, this, &frmSettings::txtProxyPort_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
    wireEdits();
}

frmSettings::~frmSettings() = default;

SettingCheckBox* frmSettings::boxOf(Settings::Check which) const
{
    switch (which) {
    case Settings::Check::Flash1: return chkFlash1;
    case Settings::Check::Flash2: return chkFlash2;
    case Settings::Check::Flash3: return chkFlash3;
    case Settings::Check::Sound1: return chkSound1;
    case Settings::Check::Sound2: return chkSound2;
    case Settings::Check::Sound3: return chkSound3;
    case Settings::Check::UseProxy: return chkUseProxy;
    case Settings::Check::DisableKeys: return chkDisable;
    case Settings::Check::TimeStamps: return chkTime;
    }
    return nullptr;
}

// Every edit is the live value at once: readers elsewhere see it before OK.
void frmSettings::wireEdits()
{
    for (int i = 0; i < Settings::CheckCount; ++i) {
        const auto which = Settings::Check(i);
        SettingCheckBox* box = boxOf(which);
        connect(box, &QCheckBox::stateChanged, this, [this, which, box] {
            if (!showing_)
                settings_.setCheck(which, box->value());
        });
    }
    connect(cboCountry, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_)
            settings_.setCountryIndex(index);
    });
    connect(cboLocation1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_)
            settings_.setLocation1Index(index);
    });
    connect(cboLocation2, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_)
            settings_.setLocation2Index(index);
    });
    connect(chkOpenRouterPorts, &QCheckBox::toggled, this, [this](bool open) {
        if (!showing_)
            settings_.setOpenRouterPorts(open);
    });
    connect(chkDesktopNotifications, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            settings_.setDesktopNotifications(on);
    });
    connect(chkReconnect, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            settings_.setReconnect(on);
    });
    connect(txtProxyServer, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!showing_)
            settings_.setProxyServer(text);
    });
}

void frmSettings::cboCountry_Click(int index) { cboLocation1->setCurrentIndex(index); }

void frmSettings::txtPing_Change(const QString& text)
{
    // Putting the default back changes the text again, and that change is the one kept.
    if (!Settings::isNumberText(text)) {
        txtPing->setText(Settings::DefaultPing);
        return;
    }
    if (!showing_)
        settings_.setPingText(text);
}

void frmSettings::txtProxyPort_Change(const QString& text)
{
    if (!Settings::isNumberText(text)) {
        txtProxyPort->setText(Settings::DefaultProxyPort);
        return;
    }
    if (!showing_)
        settings_.setProxyPortText(text);
}

void frmSettings::cmdOK_Click()
{
    try {
        settings_.save();
    } catch (const AppError& e) {
        // The dialog stays open with everything the user entered, so pressing OK again
        // after the cause is fixed saves it all.
        dialogs_.message(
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

void frmSettings::cmdCancel_Click()
{
    settings_.discardEdits();
    discard();
}

void frmSettings::reject() { cmdCancel_Click(); }

void frmSettings::discard()
{
    hide();
    deleteLater();
}

void frmSettings::Form_Load()
{
    fillCountryLists();
    setWindowIcon(QApplication::windowIcon());
    settings_.ensureLoaded();
    showSettings();
}

void frmSettings::fillCountryLists()
{
    if (cboCountry->count() >= 2)
        return;
    // Position in every list is the country number, so all three get the whole table in
    // order. A list that receives its first entry selects it by itself; that is undone
    // without telling anybody.
    for (QComboBox* list : {cboCountry, cboLocation1, cboLocation2}) {
        const QSignalBlocker quiet(list);
        list->addItems(countryNames());
        list->setCurrentIndex(-1);
    }
}

void frmSettings::showSettings()
{
    showing_ = true;
    const auto done = qScopeGuard([this] { showing_ = false; });
    // The country first: choosing it moves the first location, which is set right after.
    cboCountry->setCurrentIndex(settings_.countryIndex());
    cboLocation1->setCurrentIndex(settings_.location1Index());
    cboLocation2->setCurrentIndex(settings_.location2Index());
    txtPing->setText(settings_.pingText());
    txtProxyServer->setText(settings_.proxyServer());
    txtProxyPort->setText(settings_.proxyPortText());
    for (int i = 0; i < Settings::CheckCount; ++i)
        boxOf(Settings::Check(i))->setValue(settings_.check(Settings::Check(i)));
    chkOpenRouterPorts->setChecked(settings_.openRouterPorts());
    chkDesktopNotifications->setChecked(
        settings_.desktopNotifications(notificationAreaAvailable && notificationAreaAvailable()));
    // skelmar.ini can turn reconnecting off for everybody using this home: the box then shows
    // that it is off and why, rather than offering a choice that would change nothing.
    const bool iniAllows = configuration_.lobbyReconnect();
    chkReconnect->setEnabled(iniAllows);
    chkReconnect->setChecked(iniAllows && settings_.reconnect());
    chkReconnect->setToolTip(iniAllows ? QString()
                                       : QStringLiteral("Turned off in skelmar.ini ([lobby] reconnect = no)"));
}
