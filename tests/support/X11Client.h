#pragma once
#include <QtGlobal>

// What a window manager would do to a client window, for tests under an X server.
namespace x11client {
// Sends WM_DELETE_WINDOW, as a close box does; false without a display.
bool askToClose(quint64 window);
} // namespace x11client
