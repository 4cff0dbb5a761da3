#pragma once
#include <memory>
#include <string>

// Takes the keys that interrupt a running game (Alt+Tab, both Windows keys, F8) away from
// every program on the desktop, so that a game running full screen keeps them. Plain C++
// types, so the Windows backend builds without Qt.
class KeyGrab {
public:
    virtual ~KeyGrab() = default;

    // Starts blocking the keys. True when at least one of them is blocked now; problem() then
    // names those that could not be. False when none is: problem() says why. Asking again
    // while the keys are held changes nothing.
    virtual bool grab() = 0;
    // Lets every key through again; harmless when nothing is held.
    virtual void release() = 0;
    // Some key is blocked right now. Turns false by itself when the desktop takes the keys
    // back (an X server that goes away).
    virtual bool isGrabbed() const = 0;
    // A sentence (UTF-8) saying which keys are not blocked and why, and what the user can
    // do about it (also where the desktop can keep keys beyond the reach of any grab, as
    // under Wayland); empty when the last grab() blocked every key or after release().
    virtual std::string problem() const = 0;
    // A sentence (UTF-8) saying why no key can be blocked at all where the program runs (a
    // Wayland session without Xwayland has no X server to take keys from), so the control that
    // asks for it is offered disabled; empty when grab() can work.
    virtual std::string unavailable() const { return {}; }
};

// The backend for the operating system the program was built for: the X server's key grabs
// off Windows, the low-level keyboard hook on Windows. It holds nothing until grab().
std::unique_ptr<KeyGrab> createNativeKeyGrab();
