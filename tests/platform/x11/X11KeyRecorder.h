#pragma once
#include <QByteArray>
#include <QStringList>

// Xlib's macros break Qt and GoogleTest headers included after them; its types are named here.
typedef struct _XDisplay Display;
typedef unsigned long Window;

// A window that notes the keys it receives, made on a connection of its own as another
// program's window would be. Keys are noted as "press F8" / "release Tab" (the key's first
// keysym), in the order the server sent them.
class X11KeyRecorder {
public:
    explicit X11KeyRecorder(const QByteArray& title, const char* displayName = nullptr);
    ~X11KeyRecorder();
    X11KeyRecorder(const X11KeyRecorder&) = delete;
    X11KeyRecorder& operator=(const X11KeyRecorder&) = delete;

    bool ready() const { return window_ != 0; }
    // Gives the window the keyboard focus (there is no window manager) and waits until it
    // has it.
    bool focus();
    // What has arrived so far, read without waiting; each key is reported once.
    QStringList takeKeys();

private:
    void read();

    Display* display_ = nullptr;
    Window window_ = 0;
    QStringList keys_;
};

// Another client holding a key grab, as a window manager holds its Alt+Tab.
class X11KeyHolder {
public:
    // Grabs the key with every modifier on the root window; held() says whether that worked.
    explicit X11KeyHolder(const QByteArray& keysymName, const char* displayName = nullptr);
    ~X11KeyHolder();
    X11KeyHolder(const X11KeyHolder&) = delete;
    X11KeyHolder& operator=(const X11KeyHolder&) = delete;

    bool held() const { return held_; }

private:
    Display* display_ = nullptr;
    bool held_ = false;
};
