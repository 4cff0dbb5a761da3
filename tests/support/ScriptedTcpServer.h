#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP server on 127.0.0.1 in the test's own event loop that records what each connection
// sends and answers from a script: a hand-made HTTP reply (chunked, broken, endless), a proxy
// that shows the request line it got, or a lobby that only listens.
class ScriptedTcpServer : public QObject {
public:
    // What to send once a connection has sent `answerAfter` (empty answer: send nothing).
    QByteArray answer;
    QByteArray answerAfter = "\r\n\r\n";
    bool closeAfterAnswer = true;

    bool listen()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
        return server_.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server_.serverPort(); }

    int connections() const { return int(received_.size()); }
    QByteArray received(int connection = -1) const
    {
        if (received_.isEmpty())
            return QByteArray();
        return received_.at(connection < 0 ? received_.size() - 1 : connection);
    }
    // The complete CR LF lines a connection sent, without their line ends.
    QStringList lines(int connection = -1) const
    {
        QStringList out;
        QByteArray all = received(connection);
        qsizetype end;
        while ((end = all.indexOf("\r\n")) >= 0) {
            out << QString::fromLatin1(all.left(end));
            all.remove(0, end + 2);
        }
        return out;
    }
    // Closes every connection from the server's side.
    void closeAll()
    {
        for (const QPointer<QTcpSocket>& s : sockets_)
            if (s)
                s->close();
    }

private:
    void accept()
    {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            const int index = int(received_.size());
            received_.append(QByteArray());
            sockets_.append(s);
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, index] {
                const bool before = answered(index);
                received_[index] += s->readAll();
                if (!before && answered(index) && !answer.isEmpty()) {
                    s->write(answer);
                    s->flush();
                    if (closeAfterAnswer)
                        s->disconnectFromHost();
                }
            });
        }
    }
    bool answered(int index) const { return !answerAfter.isEmpty() && received_[index].contains(answerAfter); }

    QTcpServer server_;
    QList<QByteArray> received_;
    QList<QPointer<QTcpSocket>> sockets_;
};
