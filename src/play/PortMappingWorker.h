#pragma once
#include "platform/PortMapper.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct PortRequest {
    PortProtocol protocol = PortProtocol::Tcp;
    std::uint16_t port = 0;
    auto operator<=>(const PortRequest&) const = default;
};

// How one opening (or renewal) of the ports went.
struct OpenOutcome {
    enum class Result {
        Opened,          // every port is mapped
        NoRouter,        // nothing answered the search
        NotAGateway,     // a UPnP device answered, but no router that forwards ports
        NetworkUnusable, // the search could not be sent
        Refused,         // the router refused a port (or stopped answering): `failure`, `failedPort`
        Cancelled,       // closed while opening; what was mapped is deleted by the close
    };
    Result result = Result::NoRouter;
    bool routerOnline = true;     // the router did not say its internet side is down
    PortMapperStatus failure;
    PortRequest failedPort;
    std::string lanAddress;
    std::string externalAddress;  // as the router stated it; empty when it did not
    bool permanentLeases = false; // the router takes only mappings without an end
};

struct CloseOutcome {
    PortMapperStatus failure;     // the first deletion that failed; ok when all went
    std::size_t left = 0;         // mappings that could not be deleted
    bool permanentLeases = false;
};

struct PortMappingPlan {
    std::vector<PortRequest> ports;
    std::string description;
    std::uint32_t leaseSeconds = 3600;
    int discoverMs = 2000;
};

// Talks to the router on a thread of its own, one request after the other, so nothing that
// waits for the router ever waits on the window's thread. Results come back through the
// callbacks, called on the worker's thread.
//
// The worker may outlive its owner: finish() waits a bounded time for the last deletions and
// otherwise lets the thread go on alone; it then holds everything it uses, and reports to no
// one.
class PortMappingWorker {
public:
    using OpenedCallback = std::function<void(int session, bool renewal, const OpenOutcome&)>;
    using ClosedCallback = std::function<void(int session, const CloseOutcome&)>;

    PortMappingWorker(std::unique_ptr<PortMapper> mapper, PortMappingPlan plan, OpenedCallback opened,
                      ClosedCallback closed);
    ~PortMappingWorker(); // finish(0) unless finished
    PortMappingWorker(const PortMappingWorker&) = delete;
    PortMappingWorker& operator=(const PortMappingWorker&) = delete;

    // Finds the router and maps every port of the plan to this machine; a renewal does the same
    // again, which refreshes the leases and follows a router that came back.
    void open(int session, bool renewal);
    // Deletes every mapping this worker made. An opening still under way stops first.
    void close(int session);
    // Closes, stops reporting and ends the thread, waiting at most waitMs for it. True when the
    // thread ended in time; otherwise it finishes its deletions alone.
    bool finish(int waitMs);

private:
    struct Command {
        enum class Kind { Open, Close, Quit } kind;
        int session = 0;
        bool renewal = false;
        int closesBefore = 0;
    };
    struct State;

    static void run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
    bool finished_ = false;
};
