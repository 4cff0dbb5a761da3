/*
 * Puts the main window's GTA2 record behind the Gta2Access interface that hosting and joining use.
 * Each call reads or writes fields of the window's gta2 record, or calls the window's own release
 * detection, folder picker or network settings writer. The ensure methods check, offer the folder
 * picker once, then check again, so their answer reflects the folder the user picked.
 */
#include "WindowGta2Access.h"

#include "frmSkelmar.h"
#include "games/GameVersionCodes.h"
#include "gta2/Gta2NetworkValues.h"
#include "platform/WindowsPaths.h"

#include <QDir>
#include <QFileInfo>


bool WindowGta2Access::executableExists() const
{
    // Although the method is const, the record is reached through the window reference, so it can
    // refresh the exe directory and path from the current folder.
    Gta2Install& gta2 = window_.gta2;
    gta2.gta2ExeDir = gta2.gta2Folder;
    gta2.gta2ExePath = gta2.gta2ExeDir + gta2.gta2ExeName;
    // Off Windows the folder is a Wine folder, whose names Windows would match ignoring case.
    return !gta2.gta2Folder.isEmpty() &&
           QFileInfo(QDir(gta2.gta2Folder).filePath(entryNameIgnoringCase(gta2.gta2Folder, gta2.gta2ExeName))).isFile();
}

bool WindowGta2Access::ensureGameForHosting()
{
    window_.detectGta2VersionReported();
    // The release is checked before the executable, so a folder with an unplayable release returns
    // false without the executable ever being checked.
    if (!isPlayableRelease(window_.gta2.gta2Version))
        window_.browseForGta2Folder();
    if (!isPlayableRelease(window_.gta2.gta2Version))
        return false;
    if (!executableExists())
        window_.browseForGta2Folder();
    return executableExists();
}

bool WindowGta2Access::ensureGameExecutable()
{
    if (!executableExists())
        window_.browseForGta2Folder();
    return executableExists();
}

void WindowGta2Access::detectRelease() { window_.detectGta2VersionReported(); }

QString WindowGta2Access::folder() const { return window_.gta2.gta2Folder; }

QString WindowGta2Access::releaseCode() const { return window_.gta2.gta2Version; }

QString WindowGta2Access::releaseText() const { return window_.gta2.gta2VersionText; }

void WindowGta2Access::forgetHostAddress() { forgetGta2HostAddress(window_.registry); }

void WindowGta2Access::writeNetworkSettings(const QString& joinAddress)
{
    // The address is stored on the window before the window's settings writer runs.
    window_.joinAddress = joinAddress;
    window_.writeGta2NetworkSettings();
}
