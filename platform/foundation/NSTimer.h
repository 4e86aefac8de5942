#pragma once

// A timer on the main run loop. While scheduled, the run loop keeps the timer and its target
// alive: a screen that has been popped still receives the call. A one-shot timer lets go of both
// after it has fired; invalidate() lets go at once.

#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace platform {

class NSTimer : public std::enable_shared_from_this<NSTimer> {
public:
    using Callback = std::function<void()>;

    // Schedules `callback` on the main run loop `interval` seconds from now, again every
    // `interval` seconds when `repeats`. `target` is kept alive while the timer is scheduled.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval,
                                                                   std::shared_ptr<void> target,
                                                                   Callback callback,
                                                                   bool repeats);

    // The target/selector form: calls (target.*selector)() on the target it keeps alive.
    template <class T>
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval,
                                                                   std::shared_ptr<T> target,
                                                                   void (T::*selector)(),
                                                                   bool repeats) {
        T* object = target.get();
        return scheduledTimerWithTimeInterval(
            interval, std::shared_ptr<void>(std::move(target)),
            [object, selector] { (object->*selector)(); }, repeats);
    }

    NSTimer(double interval, bool repeats, RunLoop& loop);
    NSTimer(const NSTimer&) = delete;
    NSTimer& operator=(const NSTimer&) = delete;

    // Stops the timer and releases its target and callback.
    void invalidate();
    bool isValid() const;
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }

private:
    RunLoop& loop_;
    double interval_;
    bool repeats_;
    RunLoop::TimerId id_ = 0;
};

}  // namespace platform
