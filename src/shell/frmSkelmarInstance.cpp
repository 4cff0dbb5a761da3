// Later starts of the program in the same home: they bring this window to the front, or have
// it join the game at the address they were given.
#include "frmSkelmar.h"

#include "instance/InstanceChannel.h"

void frmSkelmar::listenToLaterStarts(InstanceChannel& channel)
{
    connect(&channel, &InstanceChannel::bringToFrontRequested, this, &frmSkelmar::bringToFront);
    connect(&channel, &InstanceChannel::joinRequested, this, &frmSkelmar::joinForLaterStart);
    connect(&channel, &InstanceChannel::requestRefused, this, [this](const QString& why) {
        bringToFront();
        displaychat(why);
    });
}

void frmSkelmar::bringToFront()
{
    // From the notification area or the taskbar, as it was before (maximized stays maximized).
    if (isMinimized() || isHidden()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    raise();
    activateWindow();
}

void frmSkelmar::joinForLaterStart(const QString& address)
{
    bringToFront();
    displaychat(QStringLiteral("Joining the game at %1, as another start of Skelmar asked.").arg(address));
    core_.joinAddress(address);
}
