/*
 * ScriptedRouter holds the script and the mappings that result, and ScriptedMapper answers each
 * PortMapper call from it. Both sides take the router's single mutex, so the test can set flags or
 * read table while mapper calls run elsewhere. holdSearch and holdDeletes make discover and
 * deleteMapping wait on the condition variable until release() clears them. gone makes discover
 * report NoAnswer and the other calls fail with the -3 HTTP error.
 */
#pragma once
// A router as a test scripts it, for what miniupnpd cannot be made to do on cue: refuse
// halfway, take only permanent mappings, hang, or go away and come back. The mapper the worker
// owns and the test share it.
#include "platform/PortMapper.h"
#include "play/PortMappingWorker.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace play_test {

struct ScriptedRouter {
    std::mutex mutex;
    std::condition_variable released;
    RouterDiscovery discovery = RouterDiscovery::Connected;
    std::string external = "11.47.0.1";
    // Ports whose addMapping returns the given code instead of being mapped.
    std::map<PortRequest, int> refusals;
    bool onlyPermanentLeases = false;
    bool gone = false;          // every request fails as if nothing answered
    bool holdSearch = false;    // searches wait until released
    bool holdDeletes = false;   // deletions wait until released
    // The current mappings, keyed by protocol and external port: an add overwrites an entry, a
    // delete erases one.
    std::map<PortRequest, PortMapping> table;
    // The lease of every addMapping call in call order, refused ones included.
    std::vector<std::uint32_t> leasesAsked;
    int searches = 0;
    int deletes = 0;

    // Both holds are cleared under the lock before notify_all, so each waiter's predicate sees
    // false and returns.
    void release()
    {
        std::lock_guard lock(mutex);
        holdSearch = holdDeletes = false;
        released.notify_all();
    }
    std::size_t mapped()
    {
        std::lock_guard lock(mutex);
        return table.size();
    }
};

class ScriptedMapper : public PortMapper {
public:
    explicit ScriptedMapper(std::shared_ptr<ScriptedRouter> router) : r_(std::move(router)) {}

    RouterDiscovery discover(int) override
    {
        std::unique_lock lock(r_->mutex);
        ++r_->searches;
        r_->released.wait(lock, [this] { return !r_->holdSearch; });
        // found_ is set only when the router is not gone and is Connected, and lanAddress answers
        // from it.
        found_ = !r_->gone && r_->discovery == RouterDiscovery::Connected;
        return r_->gone ? RouterDiscovery::NoAnswer : r_->discovery;
    }
    std::string lanAddress() const override { return found_ ? "192.168.1.20" : std::string(); }
    PortMapperStatus externalAddress(std::string& address) override
    {
        std::lock_guard lock(r_->mutex);
        if (r_->gone)
            return silent();
        address = r_->external;
        return {};
    }
    PortMapperStatus addMapping(const PortMapping& m) override
    {
        std::lock_guard lock(r_->mutex);
        if (r_->gone)
            return silent();
        const PortRequest port{m.protocol, m.externalPort};
        // Recorded before the refusal checks, so refused requests and permanent-only answers are
        // counted too. The permanent-lease test relies on this to see 203 + 1 = 204 entries.
        r_->leasesAsked.push_back(m.leaseSeconds);
        if (const auto refusal = r_->refusals.find(port); refusal != r_->refusals.end())
            return {refusal->second, "refused"};
        if (r_->onlyPermanentLeases && m.leaseSeconds != 0)
            return {725, "OnlyPermanentLeasesSupported"};
        r_->table[port] = m;
        return {};
    }
    PortMapperStatus deleteMapping(PortProtocol protocol, std::uint16_t port) override
    {
        std::unique_lock lock(r_->mutex);
        // The wait comes before the gone check, so a held deletion blocks even when the router is
        // gone.
        r_->released.wait(lock, [this] { return !r_->holdDeletes; });
        if (r_->gone)
            return silent();
        ++r_->deletes;
        // Deleting a port that is not in table returns 714 and leaves deletes counted.
        return r_->table.erase({protocol, port}) ? PortMapperStatus{} : PortMapperStatus{714, "NoSuchEntryInArray"};
    }
    // The size argument is ignored and every row in table is returned.
    PortMapperStatus listMappings(std::vector<PortMapping>& mappings, std::size_t) override
    {
        std::lock_guard lock(r_->mutex);
        mappings.clear();
        for (const auto& [port, m] : r_->table)
            mappings.push_back(m);
        return {};
    }

private:
    static PortMapperStatus silent() { return {-3, "Miniupnpc HTTP error"}; }
    std::shared_ptr<ScriptedRouter> r_;
    bool found_ = false;
};

} // namespace play_test
