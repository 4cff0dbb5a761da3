// The menu items that open something: the settings dialog and the help text.
#include "frmSkelmar.h"

#include "platform/Dialogs.h"
#include "platform/ProgramRunner.h"
#include "ui/frmSettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

void frmSkelmar::mnuSettingsSettings_Click()
{
    trapped(QStringLiteral("Error loading settings: "), [this] {
        // The settings load on their first use; a stored value they cannot use stops here, and
        // the next try shows what was loaded.
        settings_.ensureLoaded();
        if (!settingsDialog_) {
            settingsDialog_ = new frmSettings(settings_, services_.dialogs);
            settingsDialog_->Form_Load();
        }
        frmSettings* dialog = settingsDialog_;
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
}

void frmSkelmar::mnuHelpSkelmar_Click()
{
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    const QString path = folder + QDir::separator() + QStringLiteral("Skelmar.txt");
    if (!QFileInfo(path).isFile()) {
        displaychat(path + QStringLiteral(" was not found"));
        return;
    }
#ifdef _WIN32
    const QString failure = services_.runner.start(QStringLiteral("notepad"), {path}, folder);
#else
    const QString failure = QDesktopServices::openUrl(QUrl::fromLocalFile(path))
                                ? QString()
                                : QStringLiteral("no program to show text files is set up on this desktop");
#endif
    if (!failure.isEmpty())
        reportError(QStringLiteral("notepad or skelmar.txt not found: ") + failure);
}
