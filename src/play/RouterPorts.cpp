/*
 * Keeps the game's router ports mapped while the user hosts. open() starts a new worker session
 * and the renewal timer, the timer's renew() repeats the opening on that same session, and close()
 * or shutdown() stop the timer and delete the mappings. The worker is made lazily from the factory
 * and answers on its own thread; each answer is queued back to this object's thread and handled by
 * opened() or closed(). session_ and hosting_ decide whether an answer still counts, while
 * lastResult_, open_ and externalAddress_ decide whether a renewal deserves a chat line.
 */
#include "RouterPorts.h"

#include "RouterPortsText.h"

#include <QTimer>

namespace {
constexpr std::uint16_t kEnumerationPort = 47624;
constexpr std::uint16_t kFirstGamePort = 2300;
constexpr std::uint16_t kLastGamePort = 2400;
} // namespace

std::vector<PortRequest> RouterPorts::gta2Ports()
{
    // The enumeration port comes first, then TCP and UDP for each of 2300 to 2400 inclusive: 1 + 2
    // × 101 = 203 requests.
    std::vector<PortRequest> ports{{PortProtocol::Tcp, kEnumerationPort}};
    for (std::uint16_t port = kFirstGamePort; port <= kLastGamePort; ++port) {
        ports.push_back({PortProtocol::Tcp, port});
        ports.push_back({PortProtocol::Udp, port});
    }
    return ports;
}

RouterPorts::RouterPorts(MapperFactory mapper, std::function<bool()> wanted, QObject* parent)
    : QObject(parent), makeMapper_(std::move(mapper)), wanted_(std::move(wanted))
{
    timerRenewPorts = new QTimer(this);
    timerRenewPorts->setObjectName(QStringLiteral("timerRenewPorts"));
    timerRenewPorts->setInterval(RenewIntervalMs);
    connect(timerRenewPorts, &QTimer::timeout, this, &RouterPorts::renew);
}

RouterPorts::~RouterPorts()
{
    shutdown();
}

bool RouterPorts::ensureWorker()
{
    if (worker_)
        return true;
    // A factory that once returned nothing is never asked again. The missing mapper therefore
    // stays missing for this object's life, and open() reports it only once.
    if (noMapper_)
        return false;
    std::unique_ptr<PortMapper> mapper = makeMapper_ ? makeMapper_() : nullptr;
    if (!mapper) {
        noMapper_ = true;
        return false;
    }
    PortMappingPlan plan;
    plan.ports = gta2Ports();
    plan.description = RouterMappingDescription;
    plan.leaseSeconds = LeaseSeconds;
    plan.discoverMs = DiscoverMs;
    // The answers come on the worker's thread and are handed to this object's thread. The
    // worker stops calling back before this object goes (shutdown() in the destructor), and
    // answers still queued then go with the object.
    worker_ = std::make_unique<PortMappingWorker>(
        std::move(mapper), std::move(plan),
        [this](int session, bool renewal, const OpenOutcome& outcome) {
            // Queued so that opened() runs on this object's thread. Session, renewal and a copy of
            // the outcome are captured by value, because the worker's references do not outlive
            // the call.
            QMetaObject::invokeMethod(
                this, [this, session, renewal, outcome] { opened(session, renewal, outcome); }, Qt::QueuedConnection);
        },
        [this](int, const CloseOutcome& outcome) {
            QMetaObject::invokeMethod(this, [this, outcome] { closed(outcome); }, Qt::QueuedConnection);
        });
    return true;
}

void RouterPorts::open()
{
    if (wanted_ && !wanted_())
        return;
    if (!ensureWorker()) {
        if (!toldNoMapper_)
            emit chatLine(builtWithoutUpnpText());
        toldNoMapper_ = true;
        return;
    }
    hosting_ = true;
    // Reset to Cancelled, a value opened() never stores, so the first answer to this opening
    // always differs from it.
    lastResult_ = OpenOutcome::Result::Cancelled;
    // The pre-increment gives every opening a fresh session, so answers still on their way from an
    // earlier opening are dropped in opened().
    worker_->open(++session_, false);
    timerRenewPorts->start();
}

void RouterPorts::renew()
{
    // A renewal keeps the current session, so its answer still counts.
    if (hosting_ && worker_)
        worker_->open(session_, true);
}

void RouterPorts::close()
{
    timerRenewPorts->stop();
    if (!hosting_ || !worker_)
        return;
    hosting_ = false;
    ++session_; // an opening still under way answers too late to count
    // The ports count as closed at once, before the router has answered the deletions.
    setOpen(false, QString());
    worker_->close(session_);
}

bool RouterPorts::shutdown(int waitMs)
{
    timerRenewPorts->stop();
    hosting_ = false;
    setOpen(false, QString());
    if (!worker_)
        return true;
    // The worker is reset whether or not its thread ended in time; a thread that did not finish
    // goes on alone with what it holds.
    const bool inTime = worker_->finish(waitMs);
    worker_.reset();
    return inTime;
}

void RouterPorts::opened(int session, bool renewal, const OpenOutcome& outcome)
{
    // Drops answers to an older session, answers arriving after close() or shutdown() cleared
    // hosting_, and cancelled openings.
    if (session != session_ || !hosting_ || outcome.result == OpenOutcome::Result::Cancelled)
        return;
    const bool reachable = reachableFromInternet(outcome);
    const QString address = reachable ? classifyRouterExternalAddress(outcome.externalAddress).text : QString();
    // A renewal speaks only when it changes what the user was told: ports lost, ports that
    // opened at last, or a new public address.
    const bool news = !renewal || outcome.result != lastResult_ || reachable != open_ ||
                      (reachable && address != externalAddress_);
    // A first opening always speaks. A renewal that answers Opened with the same public address as
    // before stays silent, while one that fails after the ports were open gets the lost text.
    if (news) {
        const bool lost = renewal && open_ && !reachable;
        emit chatLine(lost ? renewalLostText(outcome, DiscoverMs) : openOutcomeText(outcome, DiscoverMs));
    }
    lastResult_ = outcome.result;
    // Runs after the news test, which needed the old open_ and externalAddress_. The address is
    // stored even when reachability does not change.
    setOpen(reachable, address);
    emit openingDone();
}

void RouterPorts::closed(const CloseOutcome& outcome)
{
    const QString text = closeOutcomeText(outcome);
    // Empty text means every mapping was deleted, so nothing goes to the chat; closingDone is
    // emitted either way.
    if (!text.isEmpty())
        emit chatLine(text);
    emit closingDone();
}

void RouterPorts::setOpen(bool open, const QString& address)
{
    externalAddress_ = address;
    // openChanged fires only on a real change, while the address is stored on every call.
    if (open == open_)
        return;
    open_ = open;
    emit openChanged(open_);
}
