#pragma once
#include <QByteArray>
#include <QStringList>

// Key presses made with XTest, as a keyboard would make them: they go to the focused window
// unless a client has grabbed them. The server is `display` (as for XOpenDisplay), $DISPLAY
// when it is empty.
namespace x11keys {

// Presses the modifiers in order, taps the key, and lets the modifiers go in reverse order;
// keys are named by their keysym ("F8", "Tab", "Alt_L", "Super_L"). Returns once the server
// has taken the events; false without a display, XTest or a keycode for a name.
bool tap(const QByteArray& key, const QList<QByteArray>& modifiers = {}, const QByteArray& display = {});

// Turns NumLock (or CapsLock) on or off as a lock, as the key's LED shows it.
bool setLock(const QByteArray& lockKey, bool on, const QByteArray& display = {});

} // namespace x11keys
