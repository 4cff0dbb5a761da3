#pragma once
#include "platform/KeyGrab.h"

#include <QByteArray>

#include <memory>

// Key grabs on an X server (GTA2 under Wine gets its keys from there): passive grabs on the
// root window, made on a connection of their own, so the server hands these keys to this
// connection instead of the focused window, and they are dropped here. A key that another
// client grabbed first (a window manager's Alt+Tab) stays with it and is named in problem().
// The server lets every grab go when the connection closes, so the keys come back also when
// the program ends without releasing them. In a Wayland session the server is Xwayland: the
// grabs hold only while one of its windows (GTA2) has the focus, and problem() says so.
class X11KeyGrab : public KeyGrab {
public:
    // displayName as for XOpenDisplay; empty means $DISPLAY at the time of grab().
    explicit X11KeyGrab(QByteArray displayName = QByteArray());
    ~X11KeyGrab() override;
    X11KeyGrab(const X11KeyGrab&) = delete;
    X11KeyGrab& operator=(const X11KeyGrab&) = delete;

    bool grab() override;
    void release() override;
    bool isGrabbed() const override;
    std::string problem() const override;
    std::string unavailable() const override;

private:
    struct Connection;

    QByteArray displayName_;
    std::unique_ptr<Connection> connection_;
    std::string problem_;
};
