#pragma once
#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A Wayland desktop of the test program's own: weston with Xwayland, in a runtime folder of
// its own (mode 700). It is started before the program's QApplication, so that Qt comes up on
// its Wayland platform, and so it uses no Qt event loop: plain processes, polled with deadlines.
//
// Weston's headless backend has no seat: Xwayland then never gets a keyboard focus and no key
// reaches any X window, GTA2's included. Weston runs here on a private Xvfb instead (its x11
// backend), whose keyboard gives the compositor a seat that Xwayland follows. Nothing is typed
// on that Xvfb: keys for GTA2 go in through XTest on Xwayland, the Qt side is driven in process.
class WaylandSession {
public:
    WaylandSession() = default;
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Starts Xvfb, weston and Xwayland and waits until Xwayland takes clients; false with
    // why() saying what failed.
    bool start();
    const QString& why() const { return why_; }

    // The compositor's socket name (for WAYLAND_DISPLAY) and Xwayland's ":N".
    const QByteArray& waylandDisplay() const { return socketName_; }
    const QByteArray& xwaylandDisplay() const { return xwayland_; }

    // Puts the session into this process's environment: WAYLAND_DISPLAY, DISPLAY (Xwayland)
    // and XDG_RUNTIME_DIR, without QT_QPA_PLATFORM, so Qt picks its platform as on a desktop.
    void enter() const;

    // The session the test program runs in; nullptr while it only lists its tests.
    static WaylandSession* current();
    static void setCurrent(WaylandSession* session);

private:
    bool startXvfb();
    bool startWeston();
    bool waitForXwayland();
    void stop(pid_t& pid);

    QByteArray runtimeDir_;
    QByteArray socketName_;
    QByteArray xvfb_;     // ":N" of the Xvfb weston draws on
    QByteArray xwayland_; // ":N" of weston's Xwayland
    QString westonLog_;
    pid_t xvfbPid_ = -1;
    pid_t westonPid_ = -1;
    QString why_;
};
