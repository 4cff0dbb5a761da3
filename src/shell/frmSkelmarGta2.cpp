// The GTA2 folder box, its label and the release label, bound to GTA2's installation.
#include "frmSkelmar.h"

#include "ClickableLabel.h"
#include "gta2/Gta2FolderGuide.h"
#include "gta2/Gta2Installation.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

void frmSkelmar::bindGta2()
{
    Gta2Installation& gta2 = core_.gta2();
    connect(txtGTA2folder, &QLineEdit::textChanged, &gta2, &Gta2Installation::setFolder);
    // The box is left alone when it already shows the folder, such as the text the user just
    // typed, so setText never moves the cursor under their typing.
    connect(&gta2, &Gta2Installation::folderChanged, txtGTA2folder, [this](const QString& folder) {
        if (txtGTA2folder->text() != folder)
            txtGTA2folder->setText(folder);
    });
    connect(&gta2, &Gta2Installation::releaseLabelChanged, lblGTA2ver, &QLabel::setText);
    connect(lblFolder, &ClickableLabel::clicked, &gta2, &Gta2Installation::chooseFolder);
    // While a game is hosted its folder stays.
    connect(&core_, &SkelmarCore::folderControlsEnabled, this, [this](bool enabled) {
        // The menu item and the folder box are switched on and off together, as the core reports.
        mnuSettingsGTA2EXE->setEnabled(enabled);
        txtGTA2folder->setEnabled(enabled);
    });
}

QString frmSkelmar::gta2FolderMenuPath() const
{
    // If no menu named "mnuSettings" is found, the path is built with an empty menu title.
    const auto* tools = menuBar()->findChild<QMenu*>(QStringLiteral("mnuSettings"));
    return menuPath(tools ? tools->title() : QString(), mnuSettingsGTA2EXE->text());
}
