#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus session bus of the test's own: dbus-daemon in the foreground, stopped when the
// object goes. start() returns false (with why()) when it would not come up. Nothing is
// started on demand on it (no service folders): a service is there only when a test puts
// one there, so the machine's own notification daemon never answers in its place.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool start();
    // The bus's address, as DBUS_SESSION_BUS_ADDRESS would name it.
    const QString& address() const { return address_; }
    QString why() const { return why_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString why_;
};
