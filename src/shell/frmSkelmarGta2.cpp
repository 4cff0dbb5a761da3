// Where the main window meets the installed GTA2: its folder, release, manager and settings.
#include "frmSkelmar.h"

#include "gta2/Gta2NetworkValues.h"
#include "gta2/Gta2FolderGuide.h"
#include "platform/ForeignWindows.h"
#include "platform/ProgramRunner.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

void frmSkelmar::txtGTA2folder_Change() { gta2.gta2Folder = txtGTA2folder->text(); }

void frmSkelmar::detectGta2VersionReported()
{
    trapped(QStringLiteral("Error determining GTA2 version number: "), [this] { detectGta2Version(gta2); });
    lblGTA2ver->setText(gta2.versionLabel);
}

QString frmSkelmar::gta2FolderMenuPath() const
{
    const auto* tools = menuBar()->findChild<QMenu*>(QStringLiteral("mnuSettings"));
    return menuPath(tools ? tools->title() : QString(), mnuSettingsGTA2EXE->text());
}

void frmSkelmar::browseForGta2Folder()
{
    try {
        const QString startFolder = gta2PickerStartFolder(gta2.gta2Folder, QDir::homePath());
        if (::browseForGta2Folder(gta2, services_.dialogs, this, startFolder) == FolderChoice::Cancelled) {
            if (const std::optional<QString> note = folderNeededNote(gta2, gta2FolderMenuPath()))
                displaychat(*note);
        }
    } catch (const AppError& e) {
        displaychat(QStringLiteral("Error reading folder"));
        displaychat(e.description());
        sendReport(QStringLiteral("Error reading folder: ") + e.description());
    }
    lblGTA2ver->setText(gta2.versionLabel);
    txtGTA2folder->setText(gta2.gta2Folder);
}

void frmSkelmar::Image2_Click()
{
    const QString title = QStringLiteral("GTA2 Manager");
    ForeignWindows& windows = services_.windows;
    if (const ForeignWindows::Id running = windows.find(title, true)) {
        windows.bringToFront(running);
        return;
    }
    const QString manager = findGta2ManagerExe(gta2.gta2Folder);
    if (manager.isEmpty()) {
        displaychat(QStringLiteral("Error launching GTA2 Manager"));
        return;
    }
    const QString failure = services_.runner.start(manager, {}, gta2.gta2Folder);
    if (!failure.isEmpty())
        displaychat(QStringLiteral("Error launching GTA2 Manager: ") + failure);
}

void frmSkelmar::writeGta2NetworkSettings()
{
    trapped(QStringLiteral("Error writing to registry: "), [this] {
        if (txtNick->text().isEmpty())
            txtNick->setText(QStringLiteral("GTA2Guy"));
        writeGta2NetworkValues(registry, joinAddress, txtNick->text());

        registry.setClassKey(hkey::LocalMachine);
        registry.setSectionKey(QStringLiteral("SOFTWARE\\Skelmar"));
        registry.setValueKey(QStringLiteral("GTA2folder"));
        registry.setValueType(regtype::Sz);
        if (!gta2.gta2Folder.isEmpty()) {
            detectGta2VersionReported();
            if (gta2.gta2Version != QLatin1String("-") && !gta2.gta2Version.isEmpty())
                registry.setValue(gta2.gta2Folder);
        }
    });
}
