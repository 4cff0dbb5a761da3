#pragma once
#include <functional>
#include <optional>
#include "LocalServers.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

// What encrypted lobby tests need: certificates made with openssl, ngircd with a TLS port, and
// a relay that shows what a client really puts on the wire.
namespace tlslobby {

// A test authority and server certificates made with openssl in a folder of their own, plus
// the Diffie-Hellman parameters ngircd wants (without them it spends minutes making its own).
// Every server certificate has its key in NAME.key beside NAME.pem.
class TestCertificates {
public:
    // The name the good certificates are made for (and the name a client connects by).
    static constexpr const char* kHostName = "localhost";

    // Makes everything; false with why() when openssl failed.
    bool make();
    QString why() const { return why_; }

    QString authority() const { return path("ca.pem"); } // the authority the tests trust
    QString dhParams() const { return path("dh.pem"); }
    // Server certificates, by what is wrong with them.
    QString good() const { return path("good.pem"); }               // for localhost and 127.0.0.1
    QString expired() const { return path("expired.pem"); }         // valid 2020 to 2021
    QString otherName() const { return path("othername.pem"); }     // for lobby.elsewhere.test
    QString unknownAuthority() const { return path("stranger.pem"); } // signed by an untrusted authority
    static QString keyOf(const QString& certificate);

private:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    bool run(const QStringList& arguments);
    bool makeAuthority(const QString& name, const QString& subject);
    bool makeServer(const QString& name, const QString& authorityName, const QString& altNames,
                    const QStringList& validity);

    QTemporaryDir dir_;
    QString why_;
};

// An IRC server with a plain port and a TLS port (port()) for the given certificate, with the
// lobby's password, channel and key as localservers::Ngircd has them.
class TlsIrcServer : public localservers::LocalServer {
public:
    quint16 plainPort() const { return plainPort_; }

protected:
    TlsIrcServer(QString certificate, QString dhParams);
    // Starts `program` on a TLS port and a plain one; `configure` writes the server's files for
    // the TLS port given and plainPort_ and returns its arguments.
    bool startServer(const QString& program, const QString& serverName,
                     const std::function<std::optional<QStringList>(quint16 tlsPort)>& configure);

    QString certificate_;
    QString dhParams_;
    quint16 plainPort_ = 0;
};

class TlsNgircd : public TlsIrcServer {
public:
    TlsNgircd(QString certificate, QString dhParams);
    bool start();
};

// InspIRCd with its ssl_gnutls module.
class TlsInspircd : public TlsIrcServer {
public:
    TlsInspircd(QString certificate, QString dhParams);
    bool start();
};

// Relays TCP connections from 127.0.0.1:port() to 127.0.0.1:target and keeps every byte the
// clients sent, so a test sees whether anything went out in the clear.
class RecordingRelay : public QObject {
public:
    explicit RecordingRelay(quint16 target);
    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    int connections() const { return connections_; }
    // What the clients sent, all connections in turn.
    const QByteArray& fromClients() const { return fromClients_; }

private:
    void accept();

    quint16 target_;
    QTcpServer server_;
    QByteArray fromClients_;
    int connections_ = 0;
};

// True when `bytes` start with a TLS handshake record carrying a ClientHello.
bool startsWithClientHello(const QByteArray& bytes);

} // namespace tlslobby
