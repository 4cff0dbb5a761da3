#pragma once
#include "common/Configuration.h"
#include "SettingCheckBox.h"
#include "settings/Settings.h"

#include <QDialog>
#include <functional>

class Dialogs;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The settings dialog. It edits the program's Settings live: every change of a control is the
// setting's value at once, for every reader, saved or not. OK stores every value and closes,
// Cancel (or closing the window, or Escape) drops the edits and closes; either way the dialog
// discards itself, and opening it again shows the settings as they then are.
class frmSettings : public QDialog {
    Q_OBJECT
public:
    // The settings and the dialogs are not owned and must outlive the dialog.
    frmSettings(Settings& settings, Configuration configuration, Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmSettings() override;

    // Fills the lists and shows the settings in the controls. When nobody has read the settings
    // yet they load now, and a stored value that cannot be used raises AppError (the controls
    // then show what was loaded before it).
    void Form_Load();

    // Whether the desktop has a notification area: it decides what "Also show alerts as
    // desktop notifications" shows until the user chooses. Tests replace it.
    std::function<bool()> notificationAreaAvailable;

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
    QCheckBox* chkOpenRouterPorts;
    QCheckBox* chkDesktopNotifications;
    QCheckBox* chkReconnect;
    QGroupBox* fraEvents;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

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
    void buildLayout();
    void wireEdits();
    void fillCountryLists();
    void showSettings();
    SettingCheckBox* boxOf(Settings::Check which) const;
    // Closes the window and lets it go; the next opening builds a fresh one.
    void discard();

    Settings& settings_;
    Dialogs& dialogs_;
    Configuration configuration_;
    // True while the controls are being filled from the settings: nothing flows back then.
    bool showing_ = false;
};
