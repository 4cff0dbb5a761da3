/*
 * Builds the chat sentences for an encrypted lobby connection. A certificate refusal is first
 * sorted into a few reasons by reasonOf. The sentence then goes to the first error of the
 * highest-ranking reason present, and is filled with the host and one detail taken from that error
 * or its certificate. Every host and certificate name passes through shortened, so each one fits
 * on one line of bounded length. The handshake and encryption texts only format their arguments
 * into fixed sentences.
 */
#include "LobbyTlsTexts.h"

#include <QSslCertificate>
#include <QSslError>
#include <QStringList>
#include <algorithm>

namespace {
// A certificate may carry many long names; the chat line shows a few, shortened.
constexpr int kNamesShown = 3;
// A longer name keeps its first 64 characters and gains "...", so one shown name is at most 67
// characters.
constexpr int kNameLength = 64;

// The ranking of these reasons comes from the order of the checks in certificateRefusalText, not
// from the order here.
enum class Reason { UnknownAuthority, WrongName, Expired, NotYetValid, Other };

Reason reasonOf(QSslError::SslError error)
{
    // The listed errors all mean no trusted authority vouches for the chain, so they share one
    // sentence. Any error not listed, such as a revoked certificate, falls to Other and its
    // generic sentence.
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
    case QSslError::InvalidCaCertificate:
        return Reason::UnknownAuthority;
    case QSslError::HostNameMismatch:
        return Reason::WrongName;
    case QSslError::CertificateExpired:
        return Reason::Expired;
    case QSslError::CertificateNotYetValid:
        return Reason::NotYetValid;
    default:
        return Reason::Other;
    }
}

QString shortened(QString name)
{
    // The length is cut before control characters are replaced; the replacement is one character
    // for one, so the length stays the same.
    if (name.size() > kNameLength)
        name = name.left(kNameLength) + QStringLiteral("...");
    // One chat line: no line breaks or other control characters from a certificate.
    std::replace_if(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; }, u'?');
    return name;
}

QString namesOf(const QSslCertificate& certificate)
{
    // Alternative names are preferred, DNS entries before IP entries. The subject's common name is
    // used only when the certificate has neither.
    QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    names += certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry);
    if (names.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    if (names.isEmpty())
        return QStringLiteral("no name");
    QStringList shown;
    // Only the first three names are shortened and joined. Five names give "n1, n2, n3 and 2
    // more".
    for (const QString& name : names.mid(0, kNamesShown))
        shown << shortened(name);
    QString text = shown.join(QStringLiteral(", "));
    if (names.size() > kNamesShown)
        text += QStringLiteral(" and %1 more").arg(names.size() - kNamesShown);
    return text;
}

// Converting to UTC makes the line read the same in every local time zone; the format gives
// year-month-day, hours and minutes, then "UTC".
QString dateOf(const QDateTime& when) { return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")); }
} // namespace

QString certificateRefusalText(const QList<QSslError>& errors, const QString& host)
{
    const QString server = shortened(host);
    // The lambda returns the first error of the given reason in list order, or errors.end() when
    // none has it.
    const auto first = [&](Reason reason) {
        return std::find_if(errors.begin(), errors.end(), [&](const QSslError& e) { return reasonOf(e.error()) == reason; });
    };
    // Each check returns, so a later reason is never mentioned when an earlier one is present. For
    // an unknown authority, Qt's own error string is the detail.
    if (const auto e = first(Reason::UnknownAuthority); e != errors.end())
        return QStringLiteral("The lobby server %1 was not trusted: its certificate is signed by an unknown authority "
                              "(%2). Nothing was sent. If your community runs its own certificate authority, name its "
                              "PEM file as [lobby] tls_ca in skelmar.ini; otherwise tell the lobby's operator.")
            .arg(server, e->errorString());
    // The certificate's own names are shown instead of the error string, so the player can compare
    // them with the host in the same sentence.
    if (const auto e = first(Reason::WrongName); e != errors.end())
        return QStringLiteral("The lobby server %1 was not trusted: its certificate is for another name (%2). Nothing "
                              "was sent. Tell the lobby's operator; if the name is right, someone may be posing as the "
                              "server.")
            .arg(server, namesOf(e->certificate()));
    // The date comes from the certificate attached to the matching error, which may be one of the
    // chain's certificates rather than the server's.
    if (const auto e = first(Reason::Expired); e != errors.end())
        return QStringLiteral("The lobby server %1 was not trusted: its certificate has expired (valid until %2). "
                              "Nothing was sent. Check that your computer's date and time are right; if they are, tell "
                              "the lobby's operator to renew the certificate.")
            .arg(server, dateOf(e->certificate().expiryDate()));
    if (const auto e = first(Reason::NotYetValid); e != errors.end())
        return QStringLiteral("The lobby server %1 was not trusted: its certificate is not valid yet (valid from %2). "
                              "Nothing was sent. Check that your computer's date and time are right; if they are, tell "
                              "the lobby's operator.")
            .arg(server, dateOf(e->certificate().effectiveDate()));
    // This fallback covers errors of the Other reason and an empty list. It quotes the first
    // error's string whatever its reason, or "no reason given" when there are no errors.
    return QStringLiteral("The lobby server %1 was not trusted: its certificate was refused (%2). Nothing was sent. "
                          "Tell the lobby's operator.")
        .arg(server, errors.isEmpty() ? QStringLiteral("no reason given") : errors.first().errorString());
}

QString handshakeFailureText(const QString& socketError, quint16 port)
{
    // The socket's error text fills %1 as given and the port fills %2 through the second arg call.
    return QStringLiteral("The encrypted connection to the Skelmar server could not be set up (%1). Nothing was sent. "
                          "Check that port %2 is the lobby's TLS port; ask the lobby's operator if it should be.")
        .arg(socketError)
        .arg(port);
}

QString handshakeTimeoutText(quint16 port)
{
    return QStringLiteral("The Skelmar server accepted the connection on port %1 but did not set up encryption in time. "
                          "Nothing was sent. Check that this is the lobby's TLS port, then press Connect to try again.")
        .arg(port);
}

QString encryptedText(QSsl::SslProtocol protocol, const QString& host)
{
    QString version;
    // Only TLS 1.2 and 1.3 are named with their number; any other negotiated protocol is called
    // plain "TLS".
    switch (protocol) {
    case QSsl::TlsV1_2: version = QStringLiteral("TLS 1.2"); break;
    case QSsl::TlsV1_3: version = QStringLiteral("TLS 1.3"); break;
    default: version = QStringLiteral("TLS"); break;
    }
    return QStringLiteral("The connection is encrypted (%1); the certificate of %2 checked out.").arg(version, shortened(host));
}
