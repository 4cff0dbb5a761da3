/*
 * Runs a dbus-daemon of the test's own and learns its address. start() writes a bus configuration
 * into the object's temporary folder, starts the daemon in the foreground with its address printed
 * on stdout, and reads that one line. The destructor kills the daemon if it is still running.
 */
#include "PrivateSessionBus.h"

#include <QDeadlineTimer>
#include <QFile>

PrivateSessionBus::~PrivateSessionBus()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

bool PrivateSessionBus::start()
{
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    // An invalid temporary folder fails here too, since the file under it cannot be opened.
    if (!dir_.isValid() || !file.open(QIODevice::WriteOnly)) {
        why_ = QStringLiteral("cannot write the bus's configuration in %1").arg(dir_.path());
        return false;
    }
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=" + dir_.path().toUtf8() + "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
    file.close();
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    daemon_.start();
    if (!daemon_.waitForStarted(10000)) {
        why_ = QStringLiteral("dbus-daemon did not start (%1); scripts/deps installs it").arg(daemon_.errorString());
        return false;
    }
    // The daemon prints its address on one line once it listens.
    const QDeadlineTimer deadline(10000);
    // Waits until a whole line is buffered, and gives up when the ten seconds run out or the
    // daemon exits.
    while (!daemon_.canReadLine() && !deadline.hasExpired()) {
        if (daemon_.state() == QProcess::NotRunning || !daemon_.waitForReadyRead(int(deadline.remainingTime()))) {
            if (daemon_.state() == QProcess::NotRunning)
                break;
        }
    }
    if (!daemon_.canReadLine()) {
        why_ = QStringLiteral("dbus-daemon printed no address: %1").arg(QString::fromLocal8Bit(daemon_.readAllStandardError()));
        return false;
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    // An empty line counts as failure, with why() left as it was.
    return !address_.isEmpty();
}
