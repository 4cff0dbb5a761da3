/*
 * Opens and closes router port mappings on one background thread. open, close and finish queue
 * Commands under State's mutex; run pops them one at a time, maps every planned port or deletes
 * the ones it mapped, and reports through the callbacks. The owner and the thread share State, so
 * a thread detached by finish still has it. Each open records the close count at queue time, and
 * mapAll stops between ports once a later close has raised it.
 */
#include "PortMappingWorker.h"

#include <chrono>

namespace {
// OnlyPermanentLeasesSupported: the router wants mappings without an end.
constexpr int kOnlyPermanentLeases = 725;
// NoSuchEntryInArray: a mapping to delete is gone already.
constexpr int kNoSuchEntry = 714;
} // namespace

struct PortMappingWorker::State {
    State(std::unique_ptr<PortMapper> m, PortMappingPlan p, OpenedCallback o, ClosedCallback c)
        : mapper(std::move(m)), plan(std::move(p)), opened(std::move(o)), closed(std::move(c))
    {
    }

    std::mutex mutex;
    std::condition_variable wake;
    // Wakes finish's wait once run has reached Quit and set done.
    std::condition_variable idle;
    std::deque<Command> queue;
    bool done = false;
    // Counted up by every close, so an opening can tell it is no longer wanted.
    std::atomic<int> closesRequested{0};

    // Guards opened and closed, so finish can clear them while the thread may be calling one.
    std::mutex reportMutex;
    std::unique_ptr<PortMapper> mapper;
    const PortMappingPlan plan;
    OpenedCallback opened;
    ClosedCallback closed;

    // Worker thread only from here on.
    std::set<PortRequest> mapped;
    // Once a router has refused timed leases this stays true, and every later mapping asks for
    // lease 0 from the start.
    bool permanentLeases = false;

    void reportOpened(const Command& c, const OpenOutcome& outcome)
    {
        std::lock_guard lock(reportMutex);
        if (opened)
            opened(c.session, c.renewal, outcome);
    }
    void reportClosed(const Command& c, const CloseOutcome& outcome)
    {
        std::lock_guard lock(reportMutex);
        if (closed)
            closed(c.session, outcome);
    }
    // Any close queued after this open cancels it, even one that has already run.
    bool cancelled(const Command& c) const { return closesRequested.load() != c.closesBefore; }

    OpenOutcome openPorts(const Command& c);
    OpenOutcome mapAll(const Command& c, OpenOutcome outcome);
    CloseOutcome deleteMapped();
};

OpenOutcome PortMappingWorker::State::openPorts(const Command& c)
{
    // A renewal asks the router it knows first: one lost answer to a search must not close
    // ports that work. Only a router that stopped answering is searched for again.
    if (c.renewal && !mapper->lanAddress().empty()) {
        OpenOutcome renewed = mapAll(c, OpenOutcome{});
        if (renewed.result != OpenOutcome::Result::Refused || renewed.failure.code >= 0)
            return renewed;
    }
    OpenOutcome outcome;
    switch (mapper->discover(plan.discoverMs)) {
    case RouterDiscovery::Connected: break;
    // Not connected still goes on to map; it only marks the router offline in the outcome.
    case RouterDiscovery::NotConnected: outcome.routerOnline = false; break;
    case RouterDiscovery::NotAGateway: outcome.result = OpenOutcome::Result::NotAGateway; return outcome;
    case RouterDiscovery::NoAnswer: outcome.result = OpenOutcome::Result::NoRouter; return outcome;
    case RouterDiscovery::NetworkUnusable: outcome.result = OpenOutcome::Result::NetworkUnusable; return outcome;
    }
    return mapAll(c, outcome);
}

OpenOutcome PortMappingWorker::State::mapAll(const Command& c, OpenOutcome outcome)
{
    outcome.lanAddress = mapper->lanAddress();
    mapper->externalAddress(outcome.externalAddress);

    PortMapping mapping;
    mapping.internalClient = outcome.lanAddress;
    mapping.description = plan.description;
    for (const PortRequest& port : plan.ports) {
        // Checked before each port, so a close stops the remaining ports; those mapped already
        // stay in mapped for deletion.
        if (cancelled(c)) {
            outcome.result = OpenOutcome::Result::Cancelled;
            return outcome;
        }
        mapping.protocol = port.protocol;
        // Each port is mapped to itself: external and internal numbers are equal.
        mapping.externalPort = mapping.internalPort = port.port;
        mapping.leaseSeconds = permanentLeases ? 0 : plan.leaseSeconds;
        PortMapperStatus status = mapper->addMapping(mapping);
        // Code 725 gets one retry of this port with lease 0, and the flag keeps lease 0 for all
        // later ports.
        if (status.code == kOnlyPermanentLeases && !permanentLeases) {
            permanentLeases = true;
            mapping.leaseSeconds = 0;
            status = mapper->addMapping(mapping);
        }
        // The first refused port ends the run, naming the port and status; the ports mapped before
        // it are deleted by run.
        if (!status.ok()) {
            outcome.result = OpenOutcome::Result::Refused;
            outcome.failure = status;
            outcome.failedPort = port;
            outcome.permanentLeases = permanentLeases;
            return outcome;
        }
        // The set keeps each port once, even when a renewal maps it again.
        mapped.insert(port);
    }
    outcome.result = OpenOutcome::Result::Opened;
    outcome.permanentLeases = permanentLeases;
    return outcome;
}

CloseOutcome PortMappingWorker::State::deleteMapped()
{
    CloseOutcome outcome;
    outcome.permanentLeases = permanentLeases;
    for (auto it = mapped.begin(); it != mapped.end();) {
        const PortMapperStatus status = mapper->deleteMapping(it->protocol, it->port);
        // Deleted and already gone both count as done and leave the set.
        if (status.ok() || status.code == kNoSuchEntry) {
            it = mapped.erase(it);
            continue;
        }
        if (outcome.failure.ok())
            outcome.failure = status;
        // A router that stopped answering would make every further deletion wait for it too.
        if (status.code < 0)
            break;
        ++it;
    }
    outcome.left = mapped.size();
    // What could not be deleted is left to its lease; a later close does not ask again.
    mapped.clear();
    return outcome;
}

PortMappingWorker::PortMappingWorker(std::unique_ptr<PortMapper> mapper, PortMappingPlan plan, OpenedCallback opened,
                                     ClosedCallback closed)
    : state_(std::make_shared<State>(std::move(mapper), std::move(plan), std::move(opened), std::move(closed)))
{
    // The thread gets its own shared_ptr to State, so State lives as long as either side needs it.
    thread_ = std::thread(&PortMappingWorker::run, state_);
}

PortMappingWorker::~PortMappingWorker()
{
    // Waiting 0 ms normally detaches the thread; it still deletes the mappings, with the callbacks
    // already cleared.
    if (!finished_)
        finish(0);
}

void PortMappingWorker::open(int session, bool renewal)
{
    std::lock_guard lock(state_->mutex);
    // The close count as of queuing, against which cancelled compares later.
    state_->queue.push_back({Command::Kind::Open, session, renewal, state_->closesRequested.load()});
    state_->wake.notify_one();
}

void PortMappingWorker::close(int session)
{
    std::lock_guard lock(state_->mutex);
    // Raised under the same mutex as the queue, so an open queued after this close sees the new
    // count.
    ++state_->closesRequested;
    state_->queue.push_back({Command::Kind::Close, session, false, 0});
    state_->wake.notify_one();
}

bool PortMappingWorker::finish(int waitMs)
{
    if (finished_)
        return true;
    finished_ = true;
    // Queued ahead of Quit, so the mapped ports are deleted before the thread ends; it is reported
    // only if the thread reaches it before the callbacks are cleared.
    close(0);
    {
        std::lock_guard lock(state_->reportMutex);
        state_->opened = nullptr;
        state_->closed = nullptr;
    }
    std::unique_lock lock(state_->mutex);
    state_->queue.push_back({Command::Kind::Quit, 0, false, 0});
    state_->wake.notify_one();
    // True only when Quit was reached within waitMs; otherwise the thread is detached and goes on
    // with the shared State.
    const bool ended = state_->idle.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return state_->done; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
    return ended;
}

void PortMappingWorker::run(std::shared_ptr<State> state)
{
    for (;;) {
        Command command{Command::Kind::Quit};
        {
            std::unique_lock lock(state->mutex);
            // Sleeps until a command arrives; commands run outside the lock, so callers can queue
            // while router calls take their time.
            state->wake.wait(lock, [&] { return !state->queue.empty(); });
            command = state->queue.front();
            state->queue.pop_front();
            if (command.kind == Command::Kind::Quit) {
                state->done = true;
                state->idle.notify_all();
                return;
            }
        }
        if (command.kind == Command::Kind::Open) {
            const OpenOutcome outcome = state->openPorts(command);
            // A failed opening leaves nothing half done: a router that takes some ports and
            // refuses others does not make the game reachable.
            if (outcome.result != OpenOutcome::Result::Opened && outcome.result != OpenOutcome::Result::Cancelled &&
                !state->mapped.empty())
                state->deleteMapped();
            // Reported after any cleanup, so the callback sees the ports as they are left.
            state->reportOpened(command, outcome);
        } else {
            // A close with nothing mapped reports an empty outcome.
            state->reportClosed(command, state->deleteMapped());
        }
    }
}
