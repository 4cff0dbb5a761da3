#include "StandinKeys.h"

#include "X11Keys.h"
#include "platform/ForeignWindows.h"

#include <QTest>

namespace standin_keys {
namespace {

using gta2_standin::Log;

// Counts A key-downs in run 0. Callers compare this count before and after a tap rather than look
// for one particular line.
int markers(const Log& log)
{
    const QString marker = QStringLiteral("keydown %1").arg(kVkA);
    int n = 0;
    for (const QString& line : Log::keyEvents(log.run(0)))
        n += line == marker ? 1 : 0;
    return n;
}

} // namespace

bool focusWindow(ForeignWindows& windows, const Log& log, const QByteArray& display)
{
    ForeignWindows::Id window = 0;
    if (!QTest::qWaitFor([&] { return (window = windows.find(QStringLiteral("Network GTA2"), false)) != 0; }, 120000))
        return false;
    if (!QTest::qWaitFor([&] { return windows.bringToFront(window); }, 10000))
        return false;
    return QTest::qWaitFor(
        [&] {
            x11keys::tap("a", {}, display);
            // Each retry taps another A and waits half a second for it, so the 30-second outer
            // wait keeps tapping until Wine gives the window focus.
            return QTest::qWaitFor([&] { return markers(log) > 0; }, 500);
        },
        30000);
}

QList<int> pressesReaching(const Log& log, const QList<Tap>& taps, const QByteArray& display, bool* arrived)
{
    const int before = markers(log);
    const qsizetype eventsBefore = Log::keyEvents(log.run(0)).size();
    bool typed = true;
    for (const Tap& t : taps)
        typed = x11keys::tap(t.key, t.modifiers, display) && typed;
    typed = x11keys::tap("a", {}, display) && typed;
    const bool came = typed && QTest::qWaitFor([&] { return markers(log) > before; }, 30000);
    if (arrived)
        *arrived = came;
    QList<int> presses;
    for (const QString& e : Log::keyEvents(log.run(0)).mid(eventsBefore)) {
        const QString kind = e.section(u' ', 0, 0);
        const int vk = e.section(u' ', 1, 1).toInt();
        if ((kind == u"keydown" || kind == u"syskeydown") && vk != kVkA)
            presses << vk;
    }
    return presses;
}

} // namespace standin_keys
