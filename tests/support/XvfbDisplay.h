#pragma once
#include <QByteArray>
#include <QProcess>
#include <QStringList>

// An X server of the test's own (Xvfb on a display number it picks itself), for tests whose
// key grabs, focus changes and typed keys would disturb any other client of a shared server,
// or be disturbed by them, and for tests that stop the server or act as its window manager.
// Stopped with the object.
class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts the server and waits until it takes clients; false when it did not.
    bool start();
    // The same display number once more, after stop().
    bool restart();
    void stop();
    // ":N", for XOpenDisplay and $DISPLAY; empty before start().
    QByteArray name() const { return number_.isEmpty() ? QByteArray() : ":" + number_; }

private:
    bool launch(QStringList arguments);
    bool acceptsClients() const;

    QProcess process_;
    QByteArray number_;
};
