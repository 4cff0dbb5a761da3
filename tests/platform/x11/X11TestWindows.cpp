/*
 * One Xlib connection that creates plain windows with titles written as raw bytes, records each
 * one, and destroys whatever is left when it goes. Each request is followed by XSync, so the
 * change is on the server before the test looks. destroy() drops a window from the record. The
 * destructor walks the record backwards, which destroys children before the parents made earlier.
 * It does this under a handler that swallows the errors raised by windows already gone with their
 * parent.
 */
#include "X11TestWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace {
// A child goes with its parent; destroying it again afterwards is no fault of the test.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }
} // namespace

X11TestWindows::X11TestWindows(const char* displayName) : display_(XOpenDisplay(displayName)) {}

X11TestWindows::~X11TestWindows()
{
    if (!display_)
        return;
    const XErrorHandler previous = XSetErrorHandler(&ignoreErrors);
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        XDestroyWindow(display_, *it);
    XSync(display_, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display_);
}

Window X11TestWindows::create(const QByteArray& netWmName, const QByteArray& wmName, Window parent, bool mapped)
{
    const Window under = parent ? parent : DefaultRootWindow(display_);
    const Window w = XCreateSimpleWindow(display_, under, 10, 10, 200, 100, 0, 0, 0xffffff);
    // isNull, not isEmpty: an empty but non-null array still sets the property, with zero bytes.
    if (!netWmName.isNull()) {
        XChangeProperty(display_, w, XInternAtom(display_, "_NET_WM_NAME", False),
                        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(netWmName.constData()), int(netWmName.size()));
    }
    if (!wmName.isNull()) {
        XChangeProperty(display_, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(wmName.constData()), int(wmName.size()));
    }
    if (mapped)
        XMapRaised(display_, w);
    XSync(display_, False);
    windows_.push_back(w);
    return w;
}

void X11TestWindows::destroy(Window w)
{
    XDestroyWindow(display_, w);
    XSync(display_, False);
    // Drops w from the record, so the destructor does not destroy it a second time.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
}

void X11TestWindows::raise(Window w)
{
    XRaiseWindow(display_, w);
    XSync(display_, False);
}

Window X11TestWindows::focus()
{
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus(display_, &focused, &revertTo);
    return focused;
}
