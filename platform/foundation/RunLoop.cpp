/*
 * Runs posted tasks and timers on the thread that drives the loop, through runOnce and drain on
 * the real clock or advance on the manual one. Both empty the task queue first, then fire due
 * timers one by one, emptying the queue again after each. One mutex guards the queue, the timers
 * and the clock; callbacks run with it released, so they may post, schedule or cancel. Timers sit
 * in a map sorted by due time, with a second map from id to key for cancelling.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/foundation/Console.h"

namespace platform {

RunLoop& RunLoop::main() {
    static RunLoop instance;
    return instance;
}

// The thread that first calls main() counts as the main thread until bindToCurrentThread is
// called.
RunLoop::RunLoop()
    : mainThread_(std::this_thread::get_id()), realStart_(std::chrono::steady_clock::now()) {}

void RunLoop::bindToCurrentThread() {
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool RunLoop::isMainThread() const {
    std::lock_guard lock(mutex_);
    return mainThread_ == std::this_thread::get_id();
}

void RunLoop::useClock(ClockKind kind) {
    // Declared outside the lock's scope so that the callbacks are destroyed after the mutex is
    // released; what they own may call the loop as it goes away.
    std::map<TimerKey, Timer> dropped;
    {
        std::lock_guard lock(mutex_);
        clock_ = kind;
        manualNow_ = 0;
        realStart_ = std::chrono::steady_clock::now();
        dropped.swap(timers_);
        timerKeys_.clear();
    }
}

RunLoop::ClockKind RunLoop::clockKind() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

// The caller must hold mutex_.
double RunLoop::nowLocked() const {
    if (clock_ == ClockKind::manual) return manualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
}

double RunLoop::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

void RunLoop::post(Task task) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
}

// An exception is printed and goes no further, so one failing callback does not stop the others or
// leave draining_ set.
bool RunLoop::runTask(const Task& task) {
    ++callbacksStarted_;
    try {
        task();
    } catch (const std::exception& error) {
        print(std::string("run loop: a callback failed: ") + error.what());
    } catch (...) {
        print("run loop: a callback failed with an unknown error");
    }
    return true;
}

std::size_t RunLoop::runQueuedTasks() {
    std::size_t ran = 0;
    // Takes one task per lock, so a task posted by a running task still runs in this same call.
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return ran;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        runTask(task);
        ++ran;
    }
}

bool RunLoop::fireNextTimerDueBy(double limit, bool moveManualClock) {
    std::shared_ptr<Task> callback;
    std::shared_ptr<Task> released;
    {
        std::lock_guard lock(mutex_);
        if (timers_.empty()) return false;
        auto first = timers_.begin();
        const double due = first->first.first;
        if (due > limit) return false;
        // The timer leaves both maps before its callback runs, and a repeating one is put back
        // first, so the callback can cancel its own timer.
        Timer timer = std::move(first->second);
        timers_.erase(first);
        timerKeys_.erase(timer.id);
        // During the callback, now() reads the timer's due time rather than the target of advance.
        if (moveManualClock) manualNow_ = std::max(manualNow_, due);
        callback = timer.callback;
        if (timer.repeats) {
            // The next firing keeps the timer's rhythm; a late real-clock firing does not bunch up.
            double next = due + timer.interval;
            const double current = nowLocked();
            // With an interval of 1, a firing due at 10 but run at 13.5 is next due at 14.5, not
            // 11. On the manual clock the missed steps all fire.
            if (next <= current && !moveManualClock) {
                next = current + timer.interval;
            }
            const TimerKey key{next, nextTimerOrder_++};
            timerKeys_[timer.id] = key;
            timers_.emplace(key, std::move(timer));
        } else {
            released = std::move(timer.callback);
        }
    }
    runTask(*callback);
    // A one-shot timer lets go of its callback (and what the callback keeps alive) only now,
    // after it has run and outside the lock.
    callback.reset();
    released.reset();
    return true;
}

std::size_t RunLoop::drain() {
    {
        std::lock_guard lock(mutex_);
        // A callback that calls drain gets 0 back instead of starting a nested pass.
        if (draining_) return 0;
        draining_ = true;
    }
    std::size_t ran = runQueuedTasks();
    if (clockKind() == ClockKind::real) {
        // The limit is read once, so timers that come due during the pass wait for the next drain.
        const double limit = now();
        while (fireNextTimerDueBy(limit, false)) {
            ++ran;
            ran += runQueuedTasks();
        }
    }
    {
        std::lock_guard lock(mutex_);
        draining_ = false;
    }
    return ran;
}

std::size_t RunLoop::advance(double seconds) {
    double target = 0;
    {
        std::lock_guard lock(mutex_);
        if (clock_ != ClockKind::manual || draining_) return 0;
        // A negative, NaN or infinite step counts as 0, which still runs queued tasks and timers
        // already due.
        if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
        target = manualNow_ + seconds;
        draining_ = true;
    }
    std::size_t fired = 0;
    runQueuedTasks();
    // With a timer repeating every 1 second from time 0, advance(3) fires at 1, 2 and 3 and
    // returns 3; tasks are not counted.
    while (fireNextTimerDueBy(target, true)) {
        ++fired;
        runQueuedTasks();
    }
    {
        std::lock_guard lock(mutex_);
        // Covers the stretch after the last firing, or the whole step when no timer was due.
        manualNow_ = std::max(manualNow_, target);
        draining_ = false;
    }
    return fired;
}

std::size_t RunLoop::runOnce(double maxWaitSeconds) {
    {
        std::unique_lock lock(mutex_);
        auto wait = std::chrono::duration<double>(std::max(0.0, maxWaitSeconds));
        // On the real clock the wait ends no later than the next timer's due time; manual timers
        // do not shorten it.
        if (clock_ == ClockKind::real && !timers_.empty()) {
            const double untilDue = timers_.begin()->first.first - nowLocked();
            wait = std::min(wait, std::chrono::duration<double>(std::max(0.0, untilDue)));
        }
        wake_.wait_for(lock, wait, [this] { return !tasks_.empty() || woken_; });
        // The flag stays set until used here, so a wakeUp that comes before the wait still ends
        // it.
        woken_ = false;
    }
    return drain();
}

void RunLoop::wakeUp() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

RunLoop::TimerId RunLoop::addTimer(double firstDelay, double interval, bool repeats,
                                   Task callback) {
    if (!std::isfinite(firstDelay) || firstDelay < 0) firstDelay = 0;
    if (!std::isfinite(interval) || interval < kMinimumTimerInterval) {
        interval = kMinimumTimerInterval;
    }
    TimerId id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextTimerId_++;
        // The order number breaks ties: timers due at the same time fire in the order they were
        // scheduled.
        const TimerKey key{nowLocked() + firstDelay, nextTimerOrder_++};
        timerKeys_[id] = key;
        timers_.emplace(key, Timer{id, interval, repeats,
                                   std::make_shared<Task>(std::move(callback))});
    }
    wake_.notify_all();
    return id;
}

void RunLoop::cancelTimer(TimerId id) {
    // Destroyed after the lock is released, as in useClock. An unknown or finished id does
    // nothing.
    std::shared_ptr<Task> released;
    {
        std::lock_guard lock(mutex_);
        auto key = timerKeys_.find(id);
        if (key == timerKeys_.end()) return;
        auto timer = timers_.find(key->second);
        if (timer != timers_.end()) {
            released = std::move(timer->second.callback);
            timers_.erase(timer);
        }
        timerKeys_.erase(key);
    }
}

bool RunLoop::hasTimer(TimerId id) const {
    std::lock_guard lock(mutex_);
    return timerKeys_.count(id) != 0;
}

std::size_t RunLoop::timerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

std::optional<double> RunLoop::nextTimerDue() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.first;
}

// Keeps the clock kind and the id counter, so an id from before the reset does not match a later
// timer.
void RunLoop::reset() {
    std::deque<Task> droppedTasks;
    std::map<TimerKey, Timer> droppedTimers;
    {
        std::lock_guard lock(mutex_);
        droppedTasks.swap(tasks_);
        droppedTimers.swap(timers_);
        timerKeys_.clear();
        manualNow_ = 0;
        realStart_ = std::chrono::steady_clock::now();
    }
}

}  // namespace platform
