#pragma once
#include "CountryCode.h"
#include "SettingCheckBox.h"
#include "cRegistry.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The settings dialog, which is also the program's live copy of the settings: other windows
// read a setting straight from its controls (the chat asks chkTime, the alerts ask
// cboLocation1 and txtPing). There is one shared instance. The first touch creates it and
// loads every value from HKEY_LOCAL_MACHINE\SOFTWARE\Skelmar, shown or not; OK stores every
// value and discards the instance, Cancel (or closing the window) discards it unsaved, and the
// next touch loads again, so outside an open dialog the controls hold the stored values.
class frmSettings : public QDialog {
    Q_OBJECT
public:
    // The shared instance, created and loaded on first touch. A load that meets a stored
    // value it cannot use raises AppError; the instance then stays as loaded so far.
    static frmSettings* instance();
    // True while an instance exists (touching instance() would not load anything).
    static bool isLoaded();
    // Discards the instance without storing anything (program shutdown). Not for use from
    // the dialog's own handlers.
    static void unload();

    ~frmSettings() override;

    QComboBox* cboCountry;
    QComboBox* cboLocation1;
    QComboBox* cboLocation2;
    SettingCheckBox* chkSound1;
    SettingCheckBox* chkSound2;
    SettingCheckBox* chkSound3;
    SettingCheckBox* chkFlash1;
    SettingCheckBox* chkFlash2;
    SettingCheckBox* chkFlash3;
    QLineEdit* txtPing;
    SettingCheckBox* chkUseProxy;
    QLineEdit* txtProxyServer;
    QLineEdit* txtProxyPort;
    SettingCheckBox* chkDisable;
    SettingCheckBox* chkTime;
    QGroupBox* fraEvents;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The dialog's own way into the registry.
    cRegistry settingsRegistry;

public slots:
    // Escape and the window's close button end like Cancel.
    void reject() override;

private slots:
    void cboCountry_Click(int index);
    void txtPing_Change(const QString& text);
    void txtProxyPort_Change(const QString& text);
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    frmSettings();
    void buildLayout();
    void Form_Load();
    void fillCountryLists();
    void loadProxy();
    void loadCountry();
    void loadLocations();
    void loadPing();
    void loadAlerts();
    void loadDisplayAndKeys();
    void saveSettings();

    Variant readSetting(const QString& name);
    void writeSetting(const QString& name, const Variant& value);
    // Closes the window and lets the next touch build a fresh, freshly loaded instance.
    void discard();

    static frmSettings* instance_;
};
