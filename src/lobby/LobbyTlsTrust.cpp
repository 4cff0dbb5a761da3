#include "LobbyTlsTrust.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslSocket>

namespace {
QString unusableFileText(const QString& caFile, const QString& why)
{
    return QStringLiteral("The certificate authority file %1 ([lobby] tls_ca in skelmar.ini) %2, so no encrypted "
                          "connection was made. Correct the path or the file, or empty the setting to trust only "
                          "this computer's authorities.")
        .arg(QDir::toNativeSeparators(caFile), why);
}
} // namespace

LobbyTlsTrust lobbyTlsTrust(const QString& caFile)
{
    LobbyTlsTrust trust;
    trust.configuration = QSslConfiguration::defaultConfiguration();
    trust.configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    trust.configuration.setProtocol(QSsl::SecureProtocols);
    if (caFile.isEmpty())
        return trust; // the system's authorities, loaded by the backend when first needed

    QFile file(caFile);
    if (!file.open(QIODevice::ReadOnly)) {
        trust.problem = unusableFileText(caFile, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
        return trust;
    }
    if (file.size() > kMaxAuthorityFileBytes) {
        trust.problem = unusableFileText(caFile, QStringLiteral("is larger than %1 MB").arg(kMaxAuthorityFileBytes >> 20));
        return trust;
    }
    const QList<QSslCertificate> own = QSslCertificate::fromData(file.read(kMaxAuthorityFileBytes), QSsl::Pem);
    if (own.isEmpty()) {
        trust.problem = unusableFileText(caFile, QStringLiteral("holds no certificate in PEM form"));
        return trust;
    }
    // Setting a list turns off the backend's own loading of the system's authorities: they are
    // added here so the file widens the trust instead of replacing it.
    trust.configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + own);
    return trust;
}
