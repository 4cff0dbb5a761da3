#pragma once
// One player's computer for tests that play through GTA2's stand-in under Wine: an X display
// (an Xvfb of its own, or one the test already has, such as a Wayland session's Xwayland), a
// Wine prefix, the window search and key grab on that display, and a log of what its gta2.exe
// saw. Two of them are two computers: the network window of one is never taken for the other's.
#include "core/CoreServices.h"
#include "gta2/Gta2Launcher.h"
#include "platform/linux/ForeignWindowsX11.h"
#include "platform/linux/KeyGrabX11.h"
#include "support/Gta2Standin.h"
#include "support/WinePrefix.h"
#include "support/X11Client.h"
#include "support/XvfbDisplay.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>

struct PlayerComputer {
    // On an Xvfb of its own, started by start().
    explicit PlayerComputer(const QString& name) : name(name), ownServer(std::make_unique<XvfbDisplay>()) {}
    // On a display that is already there.
    PlayerComputer(const QString& name, QByteArray display) : name(name), display(std::move(display)) {}

    bool start(QString& why)
    {
        if (ownServer) {
            if (!ownServer->start()) {
                why = QStringLiteral("Xvfb could not be started");
                return false;
            }
            display = ownServer->name();
        }
        prefix = std::make_unique<WinePrefix>(WinePrefix::Loader::Wine, display);
        windows = std::make_unique<X11ForeignWindows>(display);
        keyGrab = std::make_unique<X11KeyGrab>(display);
        log = std::make_unique<gta2_standin::Log>(prefix->scratch() + QStringLiteral("/standin-") + name +
                                                  QStringLiteral(".log"));
        return prefix->boot(why);
    }

    // GTA2 started on this computer: through its prefix, with the stand-in's log.
    Gta2LaunchSetup launchSetup() const
    {
        Gta2LaunchSetup setup;
        setup.runner = prefix->runner();
        setup.environment = prefix->environment();
        setup.environment.insert(gta2_standin::kLogVariable, WinePrefix::windowsPath(log->path()));
        setup.environment.insert(gta2_standin::kLifetimeVariable, QStringLiteral("240000"));
        return setup;
    }

    // The program's services on this computer: the shared ones, with this computer's window
    // search, key grab and GTA2.
    CoreServices servicesFrom(const CoreServices& shared) const
    {
        return CoreServices{shared.lookup, shared.ping,          shared.dialogs, *windows,     shared.runner,
                            shared.store,  shared.configuration, shared.notificationArea, keyGrab.get(),
                            launchSetup(), nullptr,              {}};
    }

    // Closes the network window of this computer's GTA2, as its close box would.
    bool closeNetworkWindow()
    {
        const ForeignWindows::Id window = windows->find(QStringLiteral("Network GTA2"), false);
        const QByteArray saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        const bool asked = window != 0 && x11client::askToClose(window);
        qputenv("DISPLAY", saved);
        return asked;
    }

    QString name;
    std::unique_ptr<XvfbDisplay> ownServer;
    QByteArray display;
    std::unique_ptr<WinePrefix> prefix;
    std::unique_ptr<X11ForeignWindows> windows;
    std::unique_ptr<X11KeyGrab> keyGrab;
    std::unique_ptr<gta2_standin::Log> log;
};
