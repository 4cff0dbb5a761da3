#pragma once
// The settings dialog over fresh settings: opened as the Settings menu opens it, with message
// boxes recorded instead of shown.
#include "settings/SettingsTestFixture.h"
#include "platform/Dialogs.h"
#include "ui/frmSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>

class RecordingDialogs : public Dialogs {
public:
    struct Box {
        QString text;
        QString title;
        Icon icon;
    };
    void message(QWidget*, const QString& text, const QString& title, Icon icon) override
    {
        boxes.append({text, title, icon});
    }
    std::optional<QString> pickFolder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    QList<Box> boxes;
};

class SettingsDialogTest : public SettingsTest {
protected:
    void TearDown() override
    {
        delete dialog.data();
        flushDeletes();
        SettingsTest::TearDown();
    }

    // The settings dialog as the Settings menu opens it: filled from the settings.
    frmSettings* openDialog()
    {
        dialog = new frmSettings(*settings, Configuration::ofHome(iniHome.path()), dialogs);
        dialog->Form_Load();
        return dialog;
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QPointer<frmSettings> dialog;
    RecordingDialogs dialogs;
    QTemporaryDir iniHome; // its skelmar.ini, when a test writes one, is the dialog's
};
