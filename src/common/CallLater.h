#pragma once
#include <QObject>
#include <functional>

// Runs `call` on the caller's thread once control is back in its event loop, and not at all if
// `context` is destroyed first (without a context, in any case). Services that answer through
// a callback use it for answers they know at once, so an answer never arrives in the middle of
// the call that asked for it.
void callLater(QObject* context, std::function<void()> call);
