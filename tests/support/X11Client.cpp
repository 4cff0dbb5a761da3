/*
 * Acts as a small window manager for tests under an X server. One function asks a client window to
 * close by sending it a WM_PROTOCOLS client message that carries WM_DELETE_WINDOW. The other looks
 * through the root window's direct children for a viewable window whose _NET_WM_PID equals a
 * process id and whose name equals a title. Each call opens its own connection to $DISPLAY and
 * closes it before returning, so calls share no state.
 */
#include "X11Client.h"

#ifndef _WIN32
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace x11client {

bool askToClose(quint64 window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Value-initialised, so the unused data words of the client message go out as zeros.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(window);
    ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes the server carry the data as 32-bit items, which is how l[0] (the protocol
    // atom) and l[1] (the timestamp) are read.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask and propagate False, the event goes to the client that created the
    // window. A nonzero result only means the event was sent, not that the client closed.
    const Status sent = XSendEvent(display, Window(window), False, NoEventMask, &ev);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

quint64 windowOfProcess(qint64 pid, const QByteArray& title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    quint64 found = 0;
    // Only direct children of the root are examined, so a window nested below another one is not
    // found.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        // Stops at the first match; later windows with the same pid and title are never looked at.
        for (unsigned int i = 0; i < count && !found; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // Asks for one 32-bit CARDINAL. Xlib hands back format-32 data as an array of long,
            // which is why the value is read through unsigned long.
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success && data && items == 1 && format == 32 &&
                qint64(*reinterpret_cast<unsigned long*>(data)) == pid) {
                char* name = nullptr;
                XWindowAttributes attributes{};
                // The title must match byte for byte, and the window must be viewable, not merely
                // exist.
                if (XFetchName(display, children[i], &name) && name && title == QByteArray(name) &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
                if (name)
                    XFree(name);
            }
            // Freed for every child, matching pid or not, because the property call may allocate
            // even when the checks after it fail.
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

} // namespace x11client
#endif
