#pragma once
#include <QByteArray>
#include <QtGlobal>

// What a window manager would do to a client window, for tests under an X server.
namespace x11client {
// Sends WM_DELETE_WINDOW, as a close box does; false without a display.
bool askToClose(quint64 window);
// The shown top-level window of process `pid` (by its _NET_WM_PID) with exactly this title;
// 0: none.
quint64 windowOfProcess(qint64 pid, const QByteArray& title);
} // namespace x11client
