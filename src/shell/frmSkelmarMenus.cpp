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
        core_.settings().ensureLoaded();
        if (!settingsDialog_) {
            settingsDialog_ = new frmSettings(core_.settings(), core_.services().configuration, core_.services().dialogs);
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
    {
        if (!help_)
            help_ = new HelpViewer(this);
        help_->showText(QStringLiteral("Skelmar.txt"), outcome.builtInText);
    }
}

void frmSkelmar::mnuHelpAbout_Click()
{
    if (!about_)
        about_ = new frmAbout(this, core_.services().dialogs, urlOpener_, core_.services().configuration);
    about_->show();
    about_->raise();
    about_->activateWindow();
}
