#include "X11Client.h"

#ifndef _WIN32
#include <X11/Xlib.h>

namespace x11client {

bool askToClose(quint64 window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(window);
    ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, Window(window), False, NoEventMask, &ev);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

} // namespace x11client
#endif
