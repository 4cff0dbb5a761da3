/*
 * Carries one request from a later start to the copy already running. The running copy calls
 * listen, and each connection goes through acceptWaiting and readFrom, which reads one line,
 * answers "OK\n", decodes it and emits a signal. A later start calls the static send, which writes
 * the encoded line and waits for that answer without an event loop. Both sides meet through
 * serverNameForHome, which gives the same name for every start in one home by one user.
 */
#include "InstanceChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// What the running copy answers once it has taken a request.
const QByteArray kAcknowledged = "OK\n";

QString userTag()
{
#ifdef Q_OS_UNIX
    // The numeric user id keeps names of different users apart when no runtime folder is used.
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}
} // namespace

InstanceChannel::InstanceChannel(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::serverNameForHome(const QString& homeFolder)
{
    // canonicalFilePath resolves links so two spellings of one home share a socket; it is empty
    // for a folder that does not exist, and then the cleaned absolute path is hashed instead.
    const QString canonical = QFileInfo(homeFolder).canonicalFilePath();
    const QByteArray key = (canonical.isEmpty() ? QDir::cleanPath(QDir(homeFolder).absolutePath()) : canonical).toUtf8();
    // The first 20 hex digits of the SHA-256 digest, 80 bits, keep the name short while homes
    // still differ.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(20));
#ifdef Q_OS_UNIX
    // The runtime folder is the user's own (mode 0700), out of other users' reach.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/skelmar-") + digest + QStringLiteral(".sock");
#endif
    return QStringLiteral("skelmar-") + userTag() + u'-' + digest;
}

bool InstanceChannel::listen(QString* why)
{
    if (server_)
        return true;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(4);
    // This copy holds the home's lock, so a socket under this name belongs to a copy that is gone.
    QLocalServer::removeServer(serverName_);
    if (!server->listen(serverName_)) {
        if (why)
            *why = server->errorString();
        // The failed server is dropped and server_ stays null, so a later call tries again with a
        // new one.
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::acceptWaiting);
    return true;
}

bool InstanceChannel::isListening() const { return server_ && server_->isListening(); }

void InstanceChannel::acceptWaiting()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        // The read buffer holds at most one request's worth of bytes, so a sender cannot make this
        // copy store more.
        socket->setReadBufferSize(instance_request::MaxMessageBytes);
        // A sender that connects and then says nothing is not waited for beyond the deadline.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
        deadline->start(readTimeoutMs_);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may already be waiting when the connection is taken, before any readyRead arrives.
        readFrom(socket);
    }
}

void InstanceChannel::readFrom(QLocalSocket* socket)
{
    // Once a socket has been answered or refused, later readyRead signals for it are ignored.
    if (socket->property("handled").toBool())
        return;
    const auto refuseTooLong = [this, socket] {
        socket->setProperty("handled", true);
        socket->abort();
        emit requestRefused(QStringLiteral("Another start of Skelmar sent a request longer than %1 bytes; it was "
                                           "ignored.")
                                .arg(instance_request::MaxMessageBytes));
    };
    if (!socket->canReadLine()) {
        // A full buffer without a line end is no request of ours.
        if (socket->bytesAvailable() >= instance_request::MaxMessageBytes)
            refuseTooLong();
        return;
    }
    // readLine with this maximum returns at most MaxMessageBytes bytes, so a line without '\n' at
    // its end was longer than a request may be.
    QByteArray line = socket->readLine(instance_request::MaxMessageBytes + 1);
    if (!line.endsWith('\n')) {
        refuseTooLong();
        return;
    }
    socket->setProperty("handled", true);
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // The sender is answered before the line is decoded, so it gets "OK\n" even for a request that
    // is then refused; the refusal is reported only here, through requestRefused.
    socket->write(kAcknowledged);
    socket->flush();
    socket->disconnectFromServer();

    const instance_request::Decoded decoded = instance_request::decode(line);
    if (!decoded.request) {
        emit requestRefused(decoded.refusal);
        return;
    }
    if (decoded.request->kind == InstanceRequest::Kind::Join)
        emit joinRequested(decoded.request->address);
    else
        emit bringToFrontRequested();
}

QString InstanceChannel::send(const QString& serverName, const InstanceRequest& request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) {
        // Qt words a missing socket as an "invalid name", which says nothing to a user.
        if (socket.error() == QLocalSocket::ServerNotFoundError || socket.error() == QLocalSocket::ConnectionRefusedError)
            return QStringLiteral("it does not listen for other starts (nothing answers at %1)").arg(serverName);
        return QStringLiteral("Could not reach it: ") + socket.errorString();
    }
    socket.write(instance_request::encode(request));
    if (!socket.waitForBytesWritten(timeoutMs))
        return QStringLiteral("Could not send to it: ") + socket.errorString();
    QByteArray answer;
    // Reads until a line end or 16 bytes, more than the acknowledgement needs; anything but
    // exactly "OK\n" is not understood.
    while (!answer.contains('\n') && answer.size() < 16) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            return QStringLiteral("It did not answer: ") + socket.errorString();
        answer += socket.read(16);
    }
    if (answer != kAcknowledged)
        return QStringLiteral("It gave an answer this start does not understand.");
    return QString();
}
