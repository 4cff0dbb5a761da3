#include "XvfbDisplay.h"

#include <QTest>

#include <X11/Xlib.h>

XvfbDisplay::~XvfbDisplay() { stop(); }

bool XvfbDisplay::start()
{
    // -displayfd: the server picks a free number and writes it to our end of its stdout.
    if (!launch({"-displayfd", "1"}) || !QTest::qWaitFor([this] { return process_.canReadLine(); }, 15000))
        return false;
    number_ = process_.readLine().trimmed();
    return !number_.isEmpty() && acceptsClients();
}

bool XvfbDisplay::restart() { return !number_.isEmpty() && launch({QString::fromLatin1(name())}) && acceptsClients(); }

void XvfbDisplay::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool XvfbDisplay::launch(QStringList arguments)
{
    // -noreset: the readiness probe is the last client to leave, which would make the server
    // reset and turn the next client away.
    arguments << "-noreset" << "-screen" << "0" << "640x480x24" << "-nolisten" << "tcp";
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(QStringLiteral("Xvfb"), arguments);
    return process_.waitForStarted(10000);
}

bool XvfbDisplay::acceptsClients() const
{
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
