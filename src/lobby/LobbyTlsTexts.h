#pragma once
#include <QList>
#include <QSsl>
#include <QString>

class QSslError;

// What the chat view says about an encrypted lobby connection: why a server's certificate was
// refused and what the player can do, a handshake that failed or never finished, and a
// connection that is encrypted. Names taken from a certificate are shortened and shown as
// plain text.

// The certificate check failed with `errors` for the lobby host `host`: one line naming the
// main reason (an unknown authority before a wrong name before a date, since a certificate
// nobody vouches for says nothing trustworthy about its name or dates).
QString certificateRefusalText(const QList<QSslError>& errors, const QString& host);
// The handshake failed without a certificate verdict (e.g. the port speaks plain IRC).
QString handshakeFailureText(const QString& socketError, quint16 port);
// The server accepted the connection and never finished the handshake within the connect
// time-out.
QString handshakeTimeoutText(quint16 port);
// The handshake finished and the certificate checked out.
QString encryptedText(QSsl::SslProtocol protocol, const QString& host);
