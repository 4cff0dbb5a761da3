/*
 * Computes reconnect waits. Each wait is the current base times a random factor between 1-spread
 * and 1+spread. The base then doubles, capped at the ceiling.
 */
#include "ReconnectBackoff.h"

#include <algorithm>
#include <cmath>
#include <utility>

ReconnectBackoff::ReconnectBackoff(std::function<double()> unitRandom)
    : random_(std::move(unitRandom))
{
    reset();
}

void ReconnectBackoff::setTimes(const Times& times)
{
    times_ = times;
    times_.firstMs = std::max(1, times_.firstMs);
    times_.ceilingMs = std::max(times_.firstMs, times_.ceilingMs);
    times_.spread = std::clamp(times_.spread, 0.0, 1.0);
    reset();
}

int ReconnectBackoff::nextWaitMs()
{
    const double unit = std::clamp(random_ ? random_() : 0.5, 0.0, 1.0);
    // A unit of 0.75 with spread 0.2 and base 2000 gives factor 1.1 and a wait of 2200; the base
    // becomes 4000.
    const double factor = 1.0 + times_.spread * (2.0 * unit - 1.0);
    const int wait = std::max(1, int(std::lround(baseMs_ * factor)));
    baseMs_ = int(std::min<long long>(times_.ceilingMs, 2LL * baseMs_));
    return wait;
}
