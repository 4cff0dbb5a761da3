#include "PrivateXServer.h"

#include "X11TestWindows.h"

#include <QTest>

PrivateXServer::~PrivateXServer() { stop(); }

bool PrivateXServer::start()
{
    // -displayfd: the server picks a free number and writes it to our end of its stdout.
    if (!launch({"-displayfd", "1"}))
        return false;
    if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, 15000))
        return false;
    number_ = process_.readLine().trimmed();
    return !number_.isEmpty() && acceptsClients();
}

bool PrivateXServer::restart()
{
    return launch({QStringLiteral(":") + QString::fromLatin1(number_)})
        && QTest::qWaitFor([this] { return acceptsClients(); }, 15000);
}

void PrivateXServer::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool PrivateXServer::launch(QStringList arguments)
{
    // -noreset: the probe for readiness is the last client to leave, which would make
    // the server reset and turn the next client away.
    arguments << "-noreset" << "-screen" << "0" << "320x240x24" << "-nolisten" << "tcp";
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(QStringLiteral("Xvfb"), arguments);
    return process_.waitForStarted(10000);
}

bool PrivateXServer::acceptsClients() const
{
    return X11TestWindows(displayName().constData()).connected();
}
