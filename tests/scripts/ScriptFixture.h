#pragma once
// Running the scripts in scripts/ as a user would, each in a temporary world of its own: its
// own runtime and temporary folders, so nothing a developer has running is touched.
#include "support/LocalServers.h"
#include "support/RawIrcClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace scripttest {

inline QString script(const char* name) { return QStringLiteral(SKELMAR_SOURCE_DIR "/scripts/") + name; }

// Polls until `done` holds or the deadline passes, running the event loop meanwhile.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    for (QDeadlineTimer deadline(timeoutMs); !done();) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

inline bool writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return false;
    f.close();
    return !executable || f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

inline QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The [section] key of an ini file as the program reads it.
inline QString iniValue(const QString& path, const QString& key)
{
    return QSettings(path, QSettings::IniFormat).value(key).toString();
}

// A port on 127.0.0.1 that takes connections right now.
inline bool accepts(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    return s.waitForConnected(1000);
}

// The body an HTTP GET of 127.0.0.1:port/path answers with; empty on any failure.
inline QByteArray httpGet(quint16 port, const QByteArray& path)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    s.write("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(5000))
        reply += s.readAll();
    reply += s.readAll();
    const qsizetype body = reply.indexOf("\r\n\r\n");
    return reply.startsWith("HTTP/1.0 200") && body >= 0 ? reply.mid(body + 4) : QByteArray();
}

} // namespace scripttest
