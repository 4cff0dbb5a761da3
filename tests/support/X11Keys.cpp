/*
 * Fakes keyboard input for tests on an X server through XTest and XKB. Each public function builds
 * its own Connection, which opens the named display or $DISPLAY, checks for XTest, turns keysym
 * names into keycodes, sends requests and syncs before its destructor closes the display. tap
 * resolves every name before pressing anything, so a bad name leaves no key held. setLock sets or
 * clears a lock modifier, then reads the keyboard state back to confirm it.
 */
#include "X11Keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace x11keys {
namespace {

// One connection per call: the events are made and the server has taken them when it closes.
class Connection {
public:
    // An empty name becomes nullptr, so XOpenDisplay falls back to $DISPLAY.
    explicit Connection(const QByteArray& name) : display_(XOpenDisplay(name.isEmpty() ? nullptr : name.constData())) {}
    ~Connection()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    // Copies would both close the same display in their destructors, so copying is disabled.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool usable() const
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // The display must have opened and must offer XTest; without XTest no fake key event can
        // be made.
        return display_ && XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor);
    }
    KeyCode keycode(const QByteArray& name) const
    {
        const KeySym sym = XStringToKeysym(name.constData());
        // 0 stands for "no keycode", meaning either an unknown name or a keysym the current keymap
        // does not bind, and callers treat it as failure.
        return sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    }
    void key(KeyCode code, bool down) { XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime); }
    // XSync waits until the server has processed every request sent, which is what lets tap return
    // only once the events are taken.
    void sync() { XSync(display_, False); }
    Display* display() const { return display_; }

private:
    Display* display_;
};

} // namespace

bool tap(const QByteArray& key, const QList<QByteArray>& modifiers, const QByteArray& display)
{
    Connection c(display);
    if (!c.usable())
        return false;
    // All modifier keycodes are collected before anything is pressed, so an early return never
    // leaves a modifier down.
    QList<KeyCode> held;
    for (const QByteArray& m : modifiers) {
        const KeyCode code = c.keycode(m);
        if (!code)
            return false;
        held << code;
    }
    const KeyCode code = c.keycode(key);
    if (!code)
        return false;
    for (KeyCode m : held)
        c.key(m, true);
    c.key(code, true);
    c.key(code, false);
    // Released in reverse. With modifiers {Control_L, Alt_L}, the order is Control down, Alt down,
    // key down, key up, Alt up, Control up.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        c.key(*it, false);
    c.sync();
    return true;
}

bool setLock(const QByteArray& lockKey, bool on, const QByteArray& display)
{
    Connection c(display);
    if (!c.usable())
        return false;
    const KeySym sym = XStringToKeysym(lockKey.constData());
    // These are the real modifier bits the keysym is bound to in the current keyboard map; 0 means
    // it is bound to none, and nothing can be locked.
    const unsigned int mask = sym == NoSymbol ? 0 : XkbKeysymToModifiers(c.display(), sym);
    if (mask == 0)
        return false;
    // Affecting only the mask bits, they are set when on is true and cleared when it is false;
    // other locks stay as they are.
    if (!XkbLockModifiers(c.display(), XkbUseCoreKbd, mask, on ? mask : 0))
        return false;
    // Synced first, so the state read below already reflects the lock request.
    c.sync();
    XkbStateRec state{};
    // Succeeds only when the locked bits read back agree with on.
    return XkbGetState(c.display(), XkbUseCoreKbd, &state) == Success && ((state.locked_mods & mask) != 0) == on;
}

} // namespace x11keys
