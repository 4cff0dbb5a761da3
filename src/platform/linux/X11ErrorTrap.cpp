/*
 * Installs Xlib's process-wide error handlers for as long as a guard or trap lives, keeping the
 * live ones in a stack (active_ linked through outer_). Each constructor pushes itself and saves
 * the handler it replaced, and each destructor restores that handler and pops itself, so objects
 * must end in reverse order of creation. The handlers walk the stack to find the object for the
 * failing display.
 */
#include "X11ErrorTrap.h"

IoErrorGuard* IoErrorGuard::active_ = nullptr;
ErrorTrap* ErrorTrap::active_ = nullptr;

IoErrorGuard::IoErrorGuard(Display* display) : display_(display), outer_(active_)
{
    active_ = this;
    previous_ = XSetIOErrorHandler(&IoErrorGuard::onIoError);
}

IoErrorGuard::~IoErrorGuard()
{
    XSetIOErrorHandler(previous_);
    active_ = outer_;
}

int IoErrorGuard::onIoError(Display* display)
{
    const IoErrorGuard* outermost = nullptr;
    for (const IoErrorGuard* g = active_; g; g = g->outer_) {
        if (g->display_ == display)
            return 0;
        outermost = g;
    }
    // No guard covers this display, so the handler saved by the outermost guard decides: it was
    // installed before any guard.
    return outermost && outermost->previous_ ? outermost->previous_(display) : 0;
}

ErrorTrap::ErrorTrap(Display* display) : ioGuard_(display), display_(display), outer_(active_)
{
    // Errors of requests made before the trap are not its to catch.
    XSync(display_, False);
    active_ = this;
    previous_ = XSetErrorHandler(&ErrorTrap::onError);
}

ErrorTrap::~ErrorTrap()
{
    // Syncing first makes errors of requests sent inside the trap arrive while it is still set.
    XSync(display_, False);
    XSetErrorHandler(previous_);
    active_ = outer_;
}

bool ErrorTrap::failed()
{
    XSync(display_, False);
    return failed_;
}

int ErrorTrap::onError(Display* display, XErrorEvent*)
{
    for (ErrorTrap* t = active_; t; t = t->outer_) {
        if (t->display_ == display) {
            t->failed_ = true;
            break;
        }
    }
    return 0;
}
