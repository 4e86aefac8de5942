#pragma once

// The gateway's time: idle apps, invitations and log-in limits all read it, so tests move it
// by hand instead of sleeping.

#include <atomic>
#include <chrono>

namespace host::neighbours {

class GatewayClock {
public:
    using Time = std::chrono::steady_clock::time_point;
    virtual ~GatewayClock() = default;
    virtual Time now() const = 0;
};

class SteadyClock final : public GatewayClock {
public:
    Time now() const override { return std::chrono::steady_clock::now(); }
};

// Starts at the real now and moves only when told. Any thread.
class ManualClock final : public GatewayClock {
public:
    Time now() const override { return Time(Time::duration(ticks_.load())); }
    void advance(std::chrono::steady_clock::duration by) { ticks_ += by.count(); }

private:
    std::atomic<Time::rep> ticks_{std::chrono::steady_clock::now().time_since_epoch().count()};
};

}  // namespace host::neighbours
