/*
 * Fetches the bootstrap reply over HTTP, one reply at a time, directly or through an HTTP proxy,
 * under a deadline and a size cap. start cancels any earlier request, readSome adds arriving data
 * to the body, and finish turns the outcome into replied with the body or failed with a message.
 * cancel stops the deadline, then detaches, aborts and clears reply_, so no later signal of that
 * reply reaches this object. finish tests reply_ to learn whether readSome has already failed the
 * request.
 */
#include "BootstrapRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
QString statusText(QNetworkReply* reply)
{
    // A missing status attribute gives 0 through toInt.
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    // For example "404 Not Found", or just "404" when the server sent no phrase.
    return reason.isEmpty() ? QString::number(code) : QString::number(code) + u' ' + reason;
}
} // namespace

BootstrapRequest::BootstrapRequest(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), deadline_(new QTimer(this))
{
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        // A deadline of 10000 ms reads as "10 seconds".
        fail({false, QStringLiteral("The bootstrap server did not answer within %1 seconds. Try again later.")
                         .arg(deadlineMs_ / 1000.0)});
    });
}

BootstrapRequest::~BootstrapRequest() { cancel(); }

void BootstrapRequest::start(const BootstrapTarget& target)
{
    // Dropping any earlier reply first keeps its late data out of this body.
    cancel();
    body_.clear();
    tooLarge_ = false;

    manager_->setProxy(target.viaProxy ? QNetworkProxy(QNetworkProxy::HttpProxy, target.proxyServer, target.port)
                                       : QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request(target.url);
    // Set explicitly, so the server sees target.host even when the URL names an address or the
    // request goes through the proxy.
    request.setRawHeader("Host", target.host.toLatin1());
    request.setRawHeader("Connection", "close");
    request.setRawHeader("Accept", "*/*");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect would be asked with the Host header of the first server: treat it as the
    // non-success answer it is, naming its status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    reply_ = manager_->get(request);
    // One byte over the cap lets readSome notice a body that exceeds it.
    reply_->setReadBufferSize(MaxBodyBytes + 1);
    connect(reply_, &QNetworkReply::readyRead, this, &BootstrapRequest::readSome);
    connect(reply_, &QNetworkReply::finished, this, &BootstrapRequest::finish);
    deadline_->start(deadlineMs_);
}

void BootstrapRequest::cancel()
{
    deadline_->stop();
    if (reply_.isNull())
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void BootstrapRequest::readSome()
{
    // Reads no more than one byte past the cap: with 1000 bytes held, at most MaxBodyBytes + 1 −
    // 1000 more.
    body_ += reply_->read(MaxBodyBytes + 1 - body_.size());
    // Holding MaxBodyBytes + 1 bytes means the body is too large; fail cancels, which clears
    // reply_.
    if (body_.size() > MaxBodyBytes)
        fail({false, QStringLiteral("The bootstrap reply is larger than %1 KiB and was not read. Check the bootstrap "
                                    "location in skelmar.ini.")
                         .arg(MaxBodyBytes / 1024)});
}

void BootstrapRequest::finish()
{
    // Kept locally because readSome may clear reply_ through fail; cancel only schedules deletion,
    // so the object is still usable here.
    QNetworkReply* reply = reply_;
    // Picks up whatever arrived after the last readyRead.
    readSome();
    if (reply_.isNull())
        return; // readSome found the reply too large and has reported it
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    if (reply->error() == QNetworkReply::NoError && code >= 200 && code <= 299) {
        const QByteArray body = body_;
        // Cancelling before the emit stops the deadline and detaches the reply, so a slot may
        // start a new request at once.
        cancel();
        emit replied(body);
        return;
    }
    switch (reply->error()) {
    // In this file only a refused connection is reported with true, keeping the network's own
    // message.
    case QNetworkReply::ConnectionRefusedError:
        fail({true, reply->errorString()});
        return;
    case QNetworkReply::RemoteHostClosedError:
        fail({false, QStringLiteral("The bootstrap server closed the connection before a complete HTTP reply "
                                    "arrived. Try again later.")});
        return;
    default:
        break;
    }
    // A non-2xx status is reported by its status line; with no status, or with an error despite a
    // 2xx status, the network's own message is used.
    if (status.isValid() && (code < 200 || code > 299))
        fail({false, QStringLiteral("The bootstrap server answered %1 instead of the bootstrap reply.").arg(statusText(reply))});
    else
        fail({false, reply->errorString()});
}

void BootstrapRequest::fail(BootstrapFailure failure)
{
    // Cancelling before the emit leaves nothing running, so a slot that calls start again begins
    // afresh.
    cancel();
    emit failed(failure);
}
