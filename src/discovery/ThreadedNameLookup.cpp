#include "ThreadedNameLookup.h"

#include "ResolveHost.h"
#include "common/CallLater.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
// Names come from the lobby server; longer ones are no host names and never reach a thread.
constexpr qsizetype kMaxNameLength = 255;
// A lookup can wait for the resolver's own time-outs; these threads are the lookups' alone, so
// slow names never hold up other work on the global pool.
constexpr int kMaxLookupThreads = 8;
// Lookups waiting for a thread or the resolver, past which a name is answered as unresolvable
// at once: with a resolver that never answers, names from the server must not pile up without
// end.
constexpr int kMaxWaitingLookups = 4096;
std::atomic<int> waitingLookups{0};

using Done = NameLookup::Done;

QThreadPool& lookupThreads()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(kMaxLookupThreads);
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

// What resolveHost would hand back unchanged: four decimal parts 0-255 without leading zeros
// (a leading zero reads as octal to the resolver, so "010.0.0.1" is not 10.0.0.1).
bool isCanonicalDottedQuad(const QString& name)
{
    int parts = 0;
    qsizetype i = 0;
    const qsizetype size = name.size();
    while (parts < 4) {
        const qsizetype start = i;
        int value = 0;
        while (i < size && i - start < 3 && name.at(i) >= u'0' && name.at(i) <= u'9')
            value = value * 10 + (name.at(i++).unicode() - '0');
        const qsizetype digits = i - start;
        if (digits == 0 || value > 255 || (digits > 1 && name.at(start) == u'0'))
            return false;
        if (++parts < 4) {
            if (i >= size || name.at(i) != u'.')
                return false;
            ++i;
        }
    }
    return i == size;
}

// Lives on the caller's thread as a child of the context, so destroying the context also
// tells the worker that nobody waits for its answer any more.
class PendingLookup final : public QObject {
public:
    struct Mailbox {
        QMutex mutex;
        PendingLookup* pending = nullptr;
    };

    PendingLookup(QObject* context, Done done)
        : QObject(context)
        , done_(std::move(done))
        , mailbox_(std::make_shared<Mailbox>())
    {
        mailbox_->pending = this;
    }

    ~PendingLookup() override { forgetWorker(); }

    void start(const QString& name)
    {
        std::shared_ptr<Mailbox> mailbox = mailbox_;
        ++waitingLookups;
        lookupThreads().start([name, mailbox] {
            const QString address = resolveHost(name);
            --waitingLookups;
            // Posting under the lock: the receiver cannot be destroyed in between, and once
            // it is, Qt discards the posted call with it.
            QMutexLocker lock(&mailbox->mutex);
            if (PendingLookup* pending = mailbox->pending)
                QMetaObject::invokeMethod(pending, [pending, address] { pending->deliver(address); }, Qt::QueuedConnection);
        });
    }

private:
    void deliver(const QString& address)
    {
        forgetWorker();
        // Leave the context first: `done` may destroy it (and so far this object with it).
        setParent(nullptr);
        deleteLater();
        const Done done = std::move(done_);
        done(address);
    }

    void forgetWorker()
    {
        QMutexLocker lock(&mailbox_->mutex);
        mailbox_->pending = nullptr;
    }

    Done done_;
    std::shared_ptr<Mailbox> mailbox_;
};
} // namespace

void ThreadedNameLookup::lookup(const QString& name, QObject* context, Done done)
{
    if (!done)
        return;
    if (name.isEmpty() || name.size() > kMaxNameLength || name.contains(QChar(0))) {
        callLater(context, [done] { done(QString()); });
        return;
    }
    if (isCanonicalDottedQuad(name)) {
        callLater(context, [done, name] { done(name); });
        return;
    }
    if (waitingLookups.load() >= kMaxWaitingLookups) {
        callLater(context, [done] { done(QString()); });
        return;
    }
    auto* pending = new PendingLookup(context, std::move(done));
    pending->start(name);
}
