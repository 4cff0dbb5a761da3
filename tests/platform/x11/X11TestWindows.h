#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

// Xlib's macros (Bool, Status, None...) break Qt and GoogleTest headers included after
// them, so this header names the two Xlib types it needs without including Xlib.
typedef struct _XDisplay Display;
typedef unsigned long Window;

// Raw X11 windows for the window-search tests, made on a connection of their own so the
// titles are set exactly as another program would set them. Every window made is destroyed
// with the object.
class X11TestWindows {
public:
    explicit X11TestWindows(const char* displayName = nullptr);
    ~X11TestWindows();
    X11TestWindows(const X11TestWindows&) = delete;
    X11TestWindows& operator=(const X11TestWindows&) = delete;

    bool connected() const { return display_ != nullptr; }
    Display* display() const { return display_; }

    // A window under `parent` (the root when 0), mapped unless asked not to. Titles given as
    // raw bytes: netWmName as UTF-8 in _NET_WM_NAME, wmName as STRING (Latin-1) in WM_NAME;
    // a null array leaves that property unset.
    Window create(const QByteArray& netWmName, const QByteArray& wmName, Window parent = 0, bool mapped = true);
    void destroy(Window w);
    void raise(Window w);
    // The window that has the keyboard focus now.
    Window focus();

private:
    Display* display_ = nullptr;
    std::vector<Window> windows_;
};
