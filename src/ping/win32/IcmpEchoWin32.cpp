// Echo requests through the Windows ICMP helper (IcmpEchoWin32Core). IcmpSendEcho waits for
// its answer, so each request waits on a pool thread and the result travels back to the
// caller's thread.
#include "ping/IcmpEchoRequest.h"

#include "IcmpEchoWin32Core.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <memory>
#include <string_view>

namespace {
// Every waiting request holds a thread for up to the time-out; with fewer threads than pings
// under way the later ones would start late and answer long after their second.
constexpr int kMaxEchoThreads = 64;

QThreadPool& echoThreads()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(kMaxEchoThreads);
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

// Where a worker leaves its result. The request empties it when it goes, so an answer that
// comes after the caller's context was destroyed finds nobody to tell.
struct Mailbox {
    QMutex mutex;
    QObject* request = nullptr;
};

class WindowsEchoRequest final : public IcmpEchoRequest {
public:
    WindowsEchoRequest(std::shared_ptr<icmp_win32::IcmpHandle> icmp, quint32 target, QObject* owner, Finished finished)
        : IcmpEchoRequest(owner, std::move(finished))
        , mailbox_(std::make_shared<Mailbox>())
    {
        mailbox_->request = this;
        std::shared_ptr<Mailbox> mailbox = mailbox_;
        echoThreads().start([icmp = std::move(icmp), target, mailbox]() mutable {
            const icmp_win32::EchoOutcome outcome =
                icmp_win32::sendEcho(*icmp, target, std::string_view(kEchoPayload, kEchoPayloadSize), kEchoTimeoutMs);
            icmp.reset(); // closes the handle
            std::optional<qint64> roundTrip;
            if (outcome.roundTripMs)
                roundTrip = qint64(*outcome.roundTripMs);
            // Posting under the lock: the request cannot be destroyed in between, and once it
            // is, Qt drops the posted call with it.
            QMutexLocker lock(&mailbox->mutex);
            if (auto* request = static_cast<WindowsEchoRequest*>(mailbox->request))
                QMetaObject::invokeMethod(request, [request, roundTrip] { request->finish(roundTrip); }, Qt::QueuedConnection);
        });
    }

    ~WindowsEchoRequest() override { forgetWorker(); }

private:
    void release() override { forgetWorker(); }

    void forgetWorker()
    {
        QMutexLocker lock(&mailbox_->mutex);
        mailbox_->request = nullptr;
    }

    std::shared_ptr<Mailbox> mailbox_;
};
} // namespace

bool startIcmpEcho(quint32 address, QObject* owner, IcmpEchoRequest::Finished finished, QString* whyNot)
{
    auto icmp = std::make_shared<icmp_win32::IcmpHandle>();
    if (!icmp->valid()) {
        if (whyNot)
            *whyNot = QString::fromStdString(icmp_win32::unavailableMessage(icmp->error()));
        return false;
    }
    new WindowsEchoRequest(std::move(icmp), address, owner, std::move(finished));
    return true;
}
