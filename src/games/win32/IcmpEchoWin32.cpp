// Echo requests through the Windows ICMP helper. IcmpSendEcho waits for its answer, so each
// request waits on a pool thread and the result travels back to the caller's thread.
#include "games/IcmpEchoRequest.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtEndian>

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#ifdef _MSC_VER
#pragma comment(lib, "iphlpapi.lib")
#endif

namespace {
// Every waiting request holds a thread for up to the time-out; with fewer threads than pings
// under way the later ones would start late and answer long after their second.
constexpr int kMaxEchoThreads = 64;
// The reply record, the echoed payload and what an ICMP error message adds, as before.
constexpr DWORD kReplyBufferSize = std::max<DWORD>(280, DWORD(sizeof(ICMP_ECHO_REPLY)) + kEchoPayloadSize + 8);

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

std::optional<qint64> sendEcho(HANDLE icmp, quint32 target)
{
    std::vector<unsigned char> reply(kReplyBufferSize, 0);
    char payload[kEchoPayloadSize];
    std::memcpy(payload, kEchoPayload, kEchoPayloadSize);
    const DWORD replies = IcmpSendEcho(icmp, qToBigEndian(target), payload, kEchoPayloadSize, nullptr,
                                       reply.data(), kReplyBufferSize, kEchoTimeoutMs);
    if (replies == 0)
        return std::nullopt;
    const auto* record = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
    if (record->Status != IP_SUCCESS)
        return std::nullopt; // an error reply (unreachable, time exceeded) is no answer
    return qint64(record->RoundTripTime);
}

// Where a worker leaves its result. The request empties it when it goes, so an answer that
// comes after the caller's context was destroyed finds nobody to tell.
struct Mailbox {
    QMutex mutex;
    QObject* request = nullptr;
};

class WindowsEchoRequest final : public IcmpEchoRequest {
public:
    WindowsEchoRequest(HANDLE icmp, quint32 target, QObject* owner, Finished finished)
        : IcmpEchoRequest(owner, std::move(finished))
        , mailbox_(std::make_shared<Mailbox>())
    {
        mailbox_->request = this;
        std::shared_ptr<Mailbox> mailbox = mailbox_;
        echoThreads().start([icmp, target, mailbox] {
            const std::optional<qint64> roundTrip = sendEcho(icmp, target);
            IcmpCloseHandle(icmp);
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
    const HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE || icmp == nullptr) {
        if (whyNot)
            *whyNot = QStringLiteral("Pings are not possible on this computer: the ICMP service could not be opened "
                                     "(Windows error %1). Ping times show as \"-\"; restart Skelmar to try again.")
                          .arg(GetLastError());
        return false;
    }
    new WindowsEchoRequest(icmp, address, owner, std::move(finished));
    return true;
}
