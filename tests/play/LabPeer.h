#pragma once
// Connections from the lab's internet side (its "wan" namespace) to the router, made on a
// thread of their own that enters that namespace, so the test's event loop keeps running (and
// its listeners in the LAN keep accepting) meanwhile.
#include <QByteArray>
#include <QString>
#include <future>

struct PeerAttempt {
    bool reached = false; // TCP: connected and sent; UDP: sent without an error coming back
    int error = 0;        // errno of the failure (ECONNREFUSED: nothing listens there)
    QString why;          // the lab's own failure, if any
};

std::future<PeerAttempt> tcpFromInternet(const QString& wanNamespace, const QString& address, quint16 port,
                                         const QByteArray& payload);
// Sends one datagram from a fresh port (a fresh flow through the router) and waits a moment for
// an error to come back.
std::future<PeerAttempt> udpFromInternet(const QString& wanNamespace, const QString& address, quint16 port,
                                         const QByteArray& payload);
