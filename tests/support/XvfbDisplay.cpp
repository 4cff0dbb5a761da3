#include "XvfbDisplay.h"

#include <QTest>

#include <X11/Xlib.h>

XvfbDisplay::~XvfbDisplay()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool XvfbDisplay::start()
{
    // -displayfd: the server picks a free number and writes it to our end of its stdout.
    // -noreset: the readiness probe below is the last client to leave, which would make the
    // server reset and turn the next client away.
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    if (!process_.waitForStarted(10000) || !QTest::qWaitFor([this] { return process_.canReadLine(); }, 15000))
        return false;
    number_ = process_.readLine().trimmed();
    if (number_.isEmpty())
        return false;
    const QByteArray display = name();
    return QTest::qWaitFor(
        [&] {
            Display* d = XOpenDisplay(display.constData());
            if (d)
                XCloseDisplay(d);
            return d != nullptr;
        },
        15000);
}
