#pragma once
// Include after any Qt header: Xlib's macros (Bool, Status, None...) break Qt's.
#include <X11/Xlib.h>

// Keeps a lost connection to the server from ending the process while one of our calls
// runs: Xlib's default, which a toolkit's own handler ends in too, is exit(1). Pair it with
// XSetIOErrorExitHandler on the display, whose default exits as well. For other displays
// the handler that was there before decides, as it would have. Guards nest.
class IoErrorGuard {
public:
    explicit IoErrorGuard(Display* display);
    ~IoErrorGuard();
    IoErrorGuard(const IoErrorGuard&) = delete;
    IoErrorGuard& operator=(const IoErrorGuard&) = delete;

private:
    static int onIoError(Display* display);

    Display* display_;
    IoErrorGuard* outer_;
    XIOErrorHandler previous_ = nullptr;
    static IoErrorGuard* active_;
};

// Collects the X errors of one display while it is set, in place of the handler before it
// (Xlib's default one ends the process): a window may vanish between being listed and being
// read, and an id handed back by a caller may be long gone. Traps nest; it guards against a
// lost connection as well.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // True when a request made since the trap was set has failed.
    bool failed();

private:
    static int onError(Display* display, XErrorEvent* event);

    IoErrorGuard ioGuard_;
    Display* display_;
    ErrorTrap* outer_;
    XErrorHandler previous_ = nullptr;
    bool failed_ = false;
    static ErrorTrap* active_;
};
