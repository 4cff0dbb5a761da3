#pragma once
#include "Gta2Access.h"
#include "Gta2Install.h"
#include "settings/cRegistry.h"

#include <QObject>
#include <functional>

class Dialogs;
class ForeignWindows;
class ProgramRunner;
class RegistryStore;
class QWidget;

// The installed GTA2 as the program knows it: its folder and release, where its executable is,
// the network values written for it and the player name it last played under. Hosting and
// joining reach it through Gta2Access; the window shows what it says (folder, release label)
// and hands it what the user typed or chose.
class Gta2Installation : public QObject, public Gta2Access {
    Q_OBJECT
public:
    // Runs a step that may raise AppError; a failure is reported as `whatFailed` + the error
    // and the step ends there. False when it failed.
    using ErrorTrap = std::function<bool(const QString& whatFailed, const std::function<void()>& step)>;

    Gta2Installation(RegistryStore& store, Dialogs& dialogs, QObject* parent = nullptr);

    void setErrorTrap(ErrorTrap trap) { trap_ = std::move(trap); }
    // The player name GTA2 is given with its network values (the lobby nick), asked at each write.
    void setPlayerName(std::function<QString()> name) { playerName_ = std::move(name); }
    // The window the folder picker and its messages belong to (nullptr: none).
    void setDialogOwner(QWidget* owner) { dialogOwner_ = owner; }
    // Where the menu item that picks the folder is ("Tools > GTA2 folder"), for the notes that
    // point at it.
    void setFolderMenuPath(const QString& path) { folderMenuPath_ = path; }
    const QString& folderMenuPath() const { return folderMenuPath_; }

    // Start-up: the folder stored by an earlier run, else an installed one, else the one the
    // system's application paths name; then its release.
    void findFolder();
    // The name GTA2 last played under as stored ("GTA2Guy" when GTA2 never stored one); it may
    // hold characters a nick cannot.
    QString storedPlayerName();

    // The user typed another folder.
    void setFolder(const QString& folder);
    // Lets the user pick the folder (Tools > GTA2 folder, the folder label, or a missing game).
    void chooseFolder();
    // Starts the GTA2 Manager of the folder, or brings its window to the front. Returns what
    // the chat view should say when it could not (empty: nothing to say).
    QString openManager(ForeignWindows& windows, ProgramRunner& runner) const;

    QString releaseLabel() const { return install_.versionLabel; }
    const Gta2Install& install() const { return install_; }
    // The host GTA2 is pointed at when its values are written at the end: the last one the
    // lobby named (an announcement, a join) or that a join wrote.
    void setHostAddress(const QString& address) { hostAddress_ = address; }
    const QString& hostAddress() const { return hostAddress_; }
    // GTA2's values for the remembered host, and the folder for the next start.
    void writeAtEnd() { writeNetworkSettings(hostAddress_); }

    // Gta2Access
    bool ensureGameForHosting() override;
    bool ensureGameExecutable() override;
    void detectRelease() override;
    QString folder() const override { return install_.gta2Folder; }
    QString releaseCode() const override { return install_.gta2Version; }
    QString releaseText() const override { return install_.gta2VersionText; }
    void forgetHostAddress() override;
    void writeNetworkSettings(const QString& joinAddress) override;

signals:
    void folderChanged(const QString& folder);
    void releaseLabelChanged(const QString& label);
    // What the installation has to say in the chat view, and failures for the lobby's report nick.
    void chatLine(const QString& text);
    void errorReport(const QString& text);

private:
    bool executableExists();
    bool trapped(const QString& whatFailed, const std::function<void()>& step);

    cRegistry registry_;
    Dialogs& dialogs_;
    Gta2Install install_;
    QString hostAddress_;
    QString folderMenuPath_;
    QWidget* dialogOwner_ = nullptr;
    ErrorTrap trap_;
    std::function<QString()> playerName_;
};
