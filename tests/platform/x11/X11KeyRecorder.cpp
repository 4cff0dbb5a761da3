/*
 * Two helpers that each open their own Xlib connection, so they act as a separate client would.
 * The recorder maps a plain window and counts it as ready only once its MapNotify arrives. focus()
 * sets the input focus on that window and polls until the server reports it. takeKeys() drains the
 * window's queued key events into text lines and hands each line over once. The holder grabs one
 * key on the root window with every modifier, detects a refused grab through a temporary error
 * handler and a shared flag, and releases its grabs before closing.
 */
#include "X11KeyRecorder.h"

#include <QTest>

#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// Set by noteRefusal while the holder's grab is in flight; it lives at file level because an Xlib
// error handler gets no user pointer, and it is reset before each grab.
bool refused = false;
int noteRefusal(Display*, XErrorEvent*)
{
    refused = true;
    return 0;
}
} // namespace

X11KeyRecorder::X11KeyRecorder(const QByteArray& title, const char* displayName) : display_(XOpenDisplay(displayName))
{
    if (!display_)
        return;
    const Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 20, 20, 200, 100, 0, 0, 0xffffff);
    XStoreName(display_, w, title.constData());
    XSelectInput(display_, w, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapRaised(display_, w);
    XSync(display_, False);
    const bool mapped = QTest::qWaitFor(
        [&] {
            XEvent event;
            return XCheckTypedWindowEvent(display_, w, MapNotify, &event) == True;
        },
        10000);
    // If no MapNotify comes within 10 s, window_ stays 0, so ready() is false and focus() and
    // read() return at once.
    if (mapped)
        window_ = w;
}

X11KeyRecorder::~X11KeyRecorder()
{
    if (!display_)
        return;
    if (window_)
        XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool X11KeyRecorder::focus()
{
    if (!window_)
        return false;
    XRaiseWindow(display_, window_);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    return QTest::qWaitFor(
        [this] {
            Window focused = 0;
            int revertTo = 0;
            XGetInputFocus(display_, &focused, &revertTo);
            return focused == window_;
        },
        5000);
}

QStringList X11KeyRecorder::takeKeys()
{
    read();
    return std::exchange(keys_, {});
}

void X11KeyRecorder::read()
{
    if (!window_)
        return;
    XEvent event;
    while (XCheckWindowEvent(display_, window_, KeyPressMask | KeyReleaseMask, &event)) {
        // Index 0 takes the key's first keysym, so a shifted key is still named by its unshifted
        // symbol; a keysym with no name is written as its number.
        const KeySym sym = XLookupKeysym(&event.xkey, 0);
        const char* name = XKeysymToString(sym);
        keys_ << QStringLiteral("%1 %2").arg(event.type == KeyPress ? "press" : "release",
                                             name ? QString::fromLatin1(name) : QString::number(sym));
    }
}

X11KeyHolder::X11KeyHolder(const QByteArray& keysymName, const char* displayName) : display_(XOpenDisplay(displayName))
{
    if (!display_)
        return;
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName.constData()));
    if (!code)
        return;
    // Sync first, so an error left over from earlier requests is not blamed on the grab.
    XSync(display_, False);
    refused = false;
    const XErrorHandler previous = XSetErrorHandler(&noteRefusal);
    XGrabKey(display_, code, AnyModifier, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync);
    // The second sync makes the server answer the grab while noteRefusal is installed, so a
    // conflicting grab by another client sets refused before held_ is computed.
    XSync(display_, False);
    XSetErrorHandler(previous);
    held_ = !refused;
}

X11KeyHolder::~X11KeyHolder()
{
    if (!display_)
        return;
    // Let go before closing, so the next test does not race the server noticing the close.
    XUngrabKey(display_, AnyKey, AnyModifier, DefaultRootWindow(display_));
    XSync(display_, False);
    XCloseDisplay(display_);
}
