#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

// A plain IRC client written for the tests, as another player's program looks on the wire:
// it logs in to a lobby on 127.0.0.1, joins the channel and says lines; what it receives
// gathers in `received`.
class RawIrcClient {
public:
    bool login(quint16 port, const QByteArray& nick, const QByteArray& password = "vell")
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return false;
        say("PASS " + password);
        say("NICK " + nick);
        say("USER " + nick + " 0 * :" + nick);
        return waitFor(" 376 ");
    }
    bool join(quint16 port, const QByteArray& nick, const QByteArray& channel = "#lobby", const QByteArray& key = "abc")
    {
        if (!login(port, nick))
            return false;
        say("JOIN " + channel + " " + key);
        return waitFor(" 366 ");
    }
    void say(const QByteArray& line)
    {
        socket.write(line + "\r\n");
        socket.flush();
    }
    // Waits (running the event loop) until `text` has arrived.
    bool waitFor(const QByteArray& text, int timeoutMs = 10000)
    {
        for (int waited = 0; !received.contains(text) && waited < timeoutMs; waited += 20) {
            QTest::qWait(20);
            received += socket.readAll();
        }
        return received.contains(text);
    }

    QTcpSocket socket;
    QByteArray received;
};
