#pragma once
#include "play/Gta2Access.h"

class frmSkelmar;

// The main window's GTA2 installation as hosting and joining see it: the folder box and the
// release label stay in step, and choosing a folder opens the window's folder picker.
class WindowGta2Access : public Gta2Access {
public:
    explicit WindowGta2Access(frmSkelmar& window) : window_(window) {}

    bool ensureGameForHosting() override;
    bool ensureGameExecutable() override;
    void detectRelease() override;
    QString folder() const override;
    QString releaseCode() const override;
    QString releaseText() const override;
    void forgetHostAddress() override;
    void writeNetworkSettings(const QString& joinAddress) override;

private:
    bool executableExists() const;

    frmSkelmar& window_;
};
