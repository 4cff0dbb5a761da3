#pragma once
#include <functional>

// How long to wait before the next reconnect attempt: the first wait, doubled after every
// attempt up to a ceiling, each spread at random by up to a share of itself, so the players of
// a restarted server do not all come back in the same second.
class ReconnectBackoff {
public:
    struct Times {
        int firstMs = 2000;
        int ceilingMs = 60000;
        double spread = 0.2; // each wait lies within +-spread of its base
    };
    // `unitRandom` gives numbers in [0, 1); tests give fixed ones.
    explicit ReconnectBackoff(std::function<double()> unitRandom);

    void setTimes(const Times& times);
    void setRandom(std::function<double()> unitRandom) { random_ = std::move(unitRandom); }
    // The wait before the next attempt; the base doubles for the one after.
    int nextWaitMs();
    // A login reached the lobby: the next loss starts again from the first wait.
    void reset() { baseMs_ = times_.firstMs; }

private:
    std::function<double()> random_;
    Times times_;
    int baseMs_ = 0;
};
