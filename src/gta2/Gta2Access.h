#pragma once
#include <QString>

// What hosting and joining need of the installed GTA2, as the installation keeps it: its folder
// and release, the steps that may need the user (choosing the folder) and the writes of GTA2's
// network settings. Gta2Installation answers these; the controllers never touch a widget.
class Gta2Access {
public:
    virtual ~Gta2Access() = default;

    // Reads the release again and, when it is no usable one or gta2.exe is missing, lets the
    // user choose the folder. True when a usable gta2.exe is there afterwards.
    virtual bool ensureGameForHosting() = 0;
    // True when gta2.exe is there, after letting the user choose the folder if it was not.
    virtual bool ensureGameExecutable() = 0;

    // Reads the release of gta2.exe in the folder again (the user may have changed it).
    virtual void detectRelease() = 0;
    virtual QString folder() const = 0;
    // The release code ("0".."3", "demo", "-", empty) and the version text ("10.5.0.0") as
    // last detected.
    virtual QString releaseCode() const = 0;
    virtual QString releaseText() const = 0;

    // Removes the host address GTA2 stored for its last joined game, so a hosted game does not
    // open on it. Raises AppError when the store cannot be written.
    virtual void forgetHostAddress() = 0;
    // Writes GTA2's network values for joinAddress (empty: none) and the player name. Reports
    // its own failures and returns normally.
    virtual void writeNetworkSettings(const QString& joinAddress) = 0;
};
