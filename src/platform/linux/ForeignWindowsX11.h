#pragma once
#include "platform/ForeignWindows.h"

#include <QByteArray>
#include <memory>

// Windows of other programs on an X server: GTA2 under Wine shows its Windows titles as
// X11 window names. The connection is opened on first use and kept; when there is no
// server (or it goes away) nothing is found and nothing fails loudly.
class X11ForeignWindows : public ForeignWindows {
public:
    // displayName as for XOpenDisplay; empty means $DISPLAY at the time of first use.
    explicit X11ForeignWindows(QByteArray displayName = QByteArray());
    ~X11ForeignWindows() override;
    X11ForeignWindows(const X11ForeignWindows&) = delete;
    X11ForeignWindows& operator=(const X11ForeignWindows&) = delete;

    // Titles compare without regard to case, as the Windows title search does; the
    // top-most window wins among equals.
    Id find(const QString& title, bool allowPrefix) override;
    bool bringToFront(Id window) override;
    bool sendAltC(Id window) override;

private:
    struct Connection;
    Connection* connection();

    QByteArray displayName_;
    std::unique_ptr<Connection> connection_;
};
