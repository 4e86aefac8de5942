#include "platform/foundation/NSTimer.h"

#include <algorithm>
#include <cmath>

namespace platform {

NSTimer::NSTimer(double interval, bool repeats, RunLoop& loop)
    : loop_(loop),
      interval_(std::isfinite(interval) ? std::max(interval, 0.0) : 0.0),
      repeats_(repeats) {}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval,
                                                                 std::shared_ptr<void> target,
                                                                 Callback callback,
                                                                 bool repeats) {
    RunLoop& loop = RunLoop::main();
    auto timer = std::make_shared<NSTimer>(interval, repeats, loop);
    // The run loop's entry owns the timer, the target and the callback; releasing the entry
    // (after a one-shot firing, or on invalidate) releases all three.
    timer->id_ = loop.addTimer(
        timer->interval_, timer->interval_, repeats,
        [timer, target = std::move(target), callback = std::move(callback)] {
            if (callback) callback();
        });
    return timer;
}

void NSTimer::invalidate() {
    if (id_ != 0) loop_.cancelTimer(id_);
}

bool NSTimer::isValid() const { return id_ != 0 && loop_.hasTimer(id_); }

}  // namespace platform
