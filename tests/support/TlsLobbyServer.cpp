/*
 * Builds the TLS fixtures for lobby tests. TestCertificates runs the openssl command line in its
 * temporary folder to make DH parameters, two authorities and four server certificates, and keeps
 * the first failure in why_. TlsNgircd and TlsInspircd write a configuration with a TLS port and a
 * plain port and start the server through LocalServer::launch. RecordingRelay forwards connections
 * to a target port and keeps the bytes the clients sent. make() has to succeed before its paths go
 * to a server, because the server configurations name those files by path.
 */
#include "TlsLobbyServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>

#include <unistd.h>

namespace tlslobby {

namespace {
// openssl makes keys and parameters in well under a second each; a busy machine gets room.
constexpr int kOpensslMs = 60000;

} // namespace

// Drops the last four characters, the ".pem" suffix, and adds ".key", so "good.pem" gives
// "good.key". Any other four-character ending is replaced the same way.
QString TestCertificates::keyOf(const QString& certificate)
{
    return certificate.left(certificate.size() - 4) + QStringLiteral(".key");
}

// Runs openssl in the certificate folder, so the relative file names in the arguments resolve
// there. Output and errors are merged, so the first 2000 bytes of either explain a failure in
// why_.
bool TestCertificates::run(const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir_.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForStarted(kOpensslMs)) {
        why_ = QStringLiteral("openssl did not start (scripts/deps installs it): ") + openssl.errorString();
        return false;
    }
    // A timeout, a crash and a non-zero exit code all count as failure.
    if (!openssl.waitForFinished(kOpensslMs) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        why_ = QStringLiteral("openssl %1 failed: %2")
                   .arg(arguments.join(u' '), QString::fromLocal8Bit(openssl.readAll().left(2000)));
        return false;
    }
    return true;
}

// Prepares what `openssl ca` needs for this authority: an empty index, a serial that starts at 01
// and a configuration naming both. It then makes a self-signed P-256 certificate NAME.pem, with
// key NAME.key, valid for 30 days.
bool TestCertificates::makeAuthority(const QString& name, const QString& subject)
{
    // Each authority keeps its own book of issued certificates for `openssl ca`.
    const QString book = name + QStringLiteral("-db");
    if (!dir_.isValid() || !QDir(dir_.path()).mkpath(book) || !localservers::writeServerFile(dir_.filePath(book + "/index.txt"), "") ||
        !localservers::writeServerFile(dir_.filePath(book + "/serial"), "01\n")) {
        why_ = QStringLiteral("cannot write the authority's files in ") + dir_.path();
        return false;
    }
    // policy = any only requires a commonName. copy_extensions = none leaves the request's
    // extensions out, so only the subjectAltName from the .ext file is signed. unique_subject = no
    // lets several certificates from one authority share /CN=localhost.
    const QByteArray config = "[ca]\ndefault_ca = test\n[test]\ndatabase = " + book.toUtf8() +
                              "/index.txt\nserial = " + book.toUtf8() + "/serial\nnew_certs_dir = " + book.toUtf8() +
                              "\ndefault_md = sha256\npolicy = any\ncopy_extensions = none\nunique_subject = no\n"
                              "[any]\ncommonName = supplied\n";
    if (!localservers::writeServerFile(dir_.filePath(name + ".cnf"), config)) {
        why_ = QStringLiteral("cannot write the authority's configuration");
        return false;
    }
    return run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                name + ".key", "-out", name + ".pem", "-days", "30", "-subj", subject});
}

// Writes NAME.ext with the subjectAltName list and makes a key and a request. The named authority
// then signs the request, with `validity` appended to the command: either -days or explicit start
// and end dates.
bool TestCertificates::makeServer(const QString& name, const QString& authorityName, const QString& altNames,
                                  const QStringList& validity)
{
    if (!localservers::writeServerFile(dir_.filePath(name + ".ext"), "subjectAltName=" + altNames.toUtf8() + "\n"))
        return false;
    if (!run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", name + ".key",
              "-out", name + ".csr", "-subj", "/CN=" + altNames.section(u',', 0, 0).section(u':', 1)}))
        return false;
    if (!run(QStringList{"ca", "-batch", "-notext", "-config", authorityName + ".cnf", "-cert", authorityName + ".pem",
                         "-keyfile", authorityName + ".key", "-in", name + ".csr", "-out", name + ".pem", "-extfile",
                         name + ".ext"} +
             validity))
        return false;
    // The server reads its key after dropping to "nobody".
    return QFile::setPermissions(dir_.filePath(name + ".key"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

bool TestCertificates::make()
{
    // QTemporaryDir makes its folder for the owner only. Widening it to 0755 lets a server running
    // as another user reach the files inside.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup);
    const QStringList month{"-days", "30"};
    const QString here = QStringLiteral("DNS:localhost,IP:127.0.0.1");
    // The && chain stops at the first failed step, so why_ describes that step. Each authority is
    // made before the servers it signs. -dsaparam makes the 2048-bit parameters far faster than
    // safe-prime generation would.
    return run({"dhparam", "-dsaparam", "-out", "dh.pem", "2048"}) &&
           makeAuthority("ca", "/CN=Skelmar Test Lobby Authority") &&
           makeAuthority("strangers", "/CN=Nobody You Trust") && makeServer("good", "ca", here, month) &&
           makeServer("expired", "ca", here, {"-startdate", "20200101000000Z", "-enddate", "20210101000000Z"}) &&
           makeServer("othername", "ca", "DNS:lobby.elsewhere.test", month) &&
           makeServer("stranger", "strangers", here, month) &&
           QFile::setPermissions(dhParams(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
}

TlsIrcServer::TlsIrcServer(QString certificate, QString dhParams)
    : certificate_(std::move(certificate))
    , dhParams_(std::move(dhParams))
{
}

// LocalServer::launch passes the chosen TLS port to the lambda. A second free port is drawn for
// the plain port, and drawn again while it equals the TLS port. It is stored before configure runs
// so the configuration can name both ports.
bool TlsIrcServer::startServer(const QString& program, const QString& serverName,
                               const std::function<std::optional<QStringList>(quint16 tlsPort)>& configure)
{
    const bool launched = launch(program, [&](quint16 port) {
        plainPort_ = localservers::freePort();
        while (plainPort_ == port)
            plainPort_ = localservers::freePort();
        return configure(port);
    });
    if (!launched)
        return false;
    // Only the plain port is waited for here. On failure why_ names the server.
    if (!localservers::waitForPort(plainPort_)) {
        why_ = serverName + QStringLiteral(" does not accept connections on its plain port");
        return false;
    }
    return true;
}

TlsNgircd::TlsNgircd(QString certificate, QString dhParams)
    : TlsIrcServer(std::move(certificate), std::move(dhParams))
{
}

bool TlsNgircd::start()
{
    // Runs ngircd in the foreground (-n) with a configuration written to the server's folder. It
    // sets both ports, the password vell and a predefined #lobby with modes +tnk and key abc,
    // which match RawIrcClient's defaults. DNS and ident lookups are off so logins do not wait on
    // them.
    return startServer(QStringLiteral("/usr/sbin/ngircd"), QStringLiteral("ngircd"), [this](quint16 port) -> std::optional<QStringList> {
        const QString motd = dir_.filePath(QStringLiteral("motd.txt"));
        const QString conf = dir_.filePath(QStringLiteral("ngircd.conf"));
        const QString text =
            QStringLiteral("[Global]\n\tName = irc.test.local\n\tInfo = test lobby\n"
                           "\tAdminInfo1 = test\n\tAdminInfo2 = test\n\tAdminEMail = test@localhost\n"
                           "\tListen = 127.0.0.1\n\tPorts = %1\n\tMotdFile = %2\n\tPassword = vell\n"
                           "[Limits]\n\tMaxConnections = 0\n\tMaxConnectionsIP = 0\n\tMaxJoins = 0\n\tMaxPenaltyTime = 0\n"
                           "[Options]\n\tDNS = no\n\tIdent = no\n\tPAM = no\n"
                           "[SSL]\n\tPorts = %3\n\tCertFile = %4\n\tKeyFile = %5\n\tDHFile = %6\n"
                           "[Channel]\n\tName = #lobby\n\tModes = +tnk abc\n")
                .arg(plainPort_)
                .arg(motd)
                .arg(port)
                .arg(certificate_, TestCertificates::keyOf(certificate_), dhParams_);
        if (!localservers::writeServerFile(motd, "Welcome to the encrypted test lobby.\n") || !localservers::writeServerFile(conf, text.toUtf8())) {
            why_ = QStringLiteral("cannot write the ngircd configuration");
            return std::nullopt;
        }
        // The nullopt returns above leave why_ set for the caller to report.
        return QStringList{QStringLiteral("-n"), QStringLiteral("-f"), conf};
    });
}

TlsInspircd::TlsInspircd(QString certificate, QString dhParams)
    : TlsIrcServer(std::move(certificate), std::move(dhParams))
{
}

bool TlsInspircd::start()
{
    return startServer(QStringLiteral("/usr/sbin/inspircd"), QStringLiteral("InspIRCd"), [this](quint16 port) -> std::optional<QStringList> {
        const QString motd = dir_.filePath(QStringLiteral("motd.txt"));
        const QString conf = dir_.filePath(QStringLiteral("inspircd.conf"));
        const QString text =
            QStringLiteral("<server name=\"irc.test.local\" description=\"test lobby\" network=\"TestLobby\">\n"
                           "<admin name=\"test\" nick=\"test\" email=\"test@localhost\">\n"
                           "<files motd=\"%1\">\n"
                           "<module name=\"ssl_gnutls\">\n"
                           "<sslprofile name=\"lobby\" provider=\"gnutls\" certfile=\"%2\" keyfile=\"%3\" dhfile=\"%4\">\n"
                           "<bind address=\"127.0.0.1\" port=\"%5\" type=\"clients\" ssl=\"lobby\">\n"
                           "<bind address=\"127.0.0.1\" port=\"%6\" type=\"clients\">\n"
                           "<connect name=\"lobby\" allow=\"127.0.0.1\" password=\"vell\" resolvehostnames=\"no\" "
                           "useident=\"no\" localmax=\"1000\" globalmax=\"1000\" commandrate=\"1000000\" fakelag=\"no\">\n"
                           "<module name=\"permchannels\">\n"
                           "<permchannels channel=\"#lobby\" modes=\"ntk abc\" topic=\"\">\n")
                .arg(motd, certificate_, TestCertificates::keyOf(certificate_), dhParams_)
                .arg(port)
                .arg(plainPort_);
        if (!localservers::writeServerFile(motd, "Welcome to the encrypted test lobby.\n") || !localservers::writeServerFile(conf, text.toUtf8())) {
            why_ = QStringLiteral("cannot write the InspIRCd configuration");
            return std::nullopt;
        }
        QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--nopid"), QStringLiteral("--nolog"),
                              QStringLiteral("--config=") + conf};
        // InspIRCd refuses to run as root unless given --runasroot, so the flag is added only when
        // the tests run as root.
        if (geteuid() == 0)
            arguments << QStringLiteral("--runasroot");
        return arguments;
    });
}

RecordingRelay::RecordingRelay(quint16 target)
    : target_(target)
{
    connect(&server_, &QTcpServer::newConnection, this, &RecordingRelay::accept);
    // Listens at once on an ephemeral loopback port; listening() reports whether that worked.
    server_.listen(QHostAddress::LocalHost, 0);
}

void RecordingRelay::accept()
{
    // For each client, a new upstream socket, parented to the client, connects to target_. Bytes
    // flow both ways, and a disconnect on either side closes the other.
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        ++connections_;
        auto* upstream = new QTcpSocket(client);
        // Bytes from the client wait in its socket until the server's side is up.
        const auto forward = [this, client, upstream] {
            // forward runs on client data and also on the upstream connect. Bytes that arrive
            // before the connection stay buffered in the client socket and are sent once it is up.
            if (upstream->state() != QAbstractSocket::ConnectedState)
                return;
            const QByteArray bytes = client->readAll();
            // Appended across all connections in the order the bytes arrive.
            fromClients_ += bytes;
            upstream->write(bytes);
        };
        connect(client, &QTcpSocket::readyRead, this, forward);
        connect(upstream, &QTcpSocket::connected, this, forward);
        connect(upstream, &QTcpSocket::readyRead, this, [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, this, [upstream] { upstream->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::disconnected, this, [client] { client->disconnectFromHost(); });
        // Deleting the client later also deletes upstream, its child.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(QHostAddress::LocalHost, target_);
    }
}

bool startsWithClientHello(const QByteArray& bytes)
{
    // A TLS record: content type 22 (handshake), version 3.x, two length bytes; then the
    // handshake message type 1 (ClientHello).
    return bytes.size() >= 6 && quint8(bytes[0]) == 22 && quint8(bytes[1]) == 3 && quint8(bytes[5]) == 1;
}

} // namespace tlslobby
