// The menu items that open something: the settings dialog, the help text and the About window.
#include "frmSkelmar.h"

#include "help/HelpOpener.h"
#include "ui/HelpViewer.h"
#include "ui/frmAbout.h"
#include "ui/frmSettings.h"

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
    // The desktop's text viewer where one is set up, else the program's own window.
    const HelpOpener::Outcome outcome = HelpOpener().open();
    if (!outcome.chatLine.isEmpty()) {
        if (outcome.report)
            reportError(outcome.chatLine);
        else
            displaychat(outcome.chatLine);
    }
    if (outcome.showBuiltIn)
        HelpViewer::showText(QStringLiteral("Skelmar.txt"), outcome.builtInText, this);
}

void frmSkelmar::mnuHelpAbout_Click()
{
    frmAbout* about = frmAbout::instance(this, services_.dialogs, urlOpener_);
    about->show();
    about->raise();
    about->activateWindow();
}
