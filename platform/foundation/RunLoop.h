#pragma once

// The main run loop: everything the app does runs on one thread, one callback at a time.
//
// Decisions:
// - The main thread is the thread that last called bindToCurrentThread() (the Device does it when
//   it is made); until then it is the first thread that touched the loop.
// - post() may be called from any thread; the tasks run, in posting order, when the main thread
//   drains the queue. postAndWait() called on the main thread runs the task at once (waiting on
//   itself would never end); from another thread it blocks until the main thread has run it and
//   hands back its result, or rethrows what it threw.
// - Timers use a clock that is either real (steady_clock) or manual. The manual clock only moves
//   through advance(seconds), which fires every timer falling due on the way, in time order (ties
//   in the order they were added), running queued tasks after each, so a timer that schedules a
//   timer due before the target sees it fire in the same advance.
// - A repeating timer's interval is at least kMinimumTimerInterval, so no advance can spin forever
//   on one point in time.
// - A task or timer that throws is reported as one console line; the loop carries on.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace platform {

class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;
    enum class ClockKind { real, manual };

    static constexpr double kMinimumTimerInterval = 0.0001;

    // The process-wide main run loop.
    static RunLoop& main();

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Threads.
    void bindToCurrentThread();
    bool isMainThread() const;

    // Clock. Switching clocks drops every timer (they were measured on the other clock) and
    // restarts the manual clock at zero.
    void useClock(ClockKind kind);
    ClockKind clockKind() const;
    // Seconds on the current clock.
    double now() const;
    // Manual clock only: moves time forward, firing due timers in order. Returns how many fired.
    // On the real clock it does nothing and returns 0.
    std::size_t advance(double seconds);

    // Tasks.
    void post(Task task);
    template <class F>
    auto postAndWait(F&& work) -> std::invoke_result_t<F&>;

    // Main thread: runs the queued tasks (and those they post) and, on the real clock, the timers
    // that are due. Returns how many callbacks ran. Nested calls do nothing.
    std::size_t drain();
    // Main thread, real clock: waits up to maxWaitSeconds for a task or the next timer, then
    // drains. Hosts call it in their loop.
    std::size_t runOnce(double maxWaitSeconds);
    // Wakes a thread blocked in runOnce.
    void wakeUp();
    // Main thread: how many tasks and timer callbacks have started since the loop was made (a
    // running callback counts itself). Two readings that differ by one around a callback mean
    // nothing else ran on the main thread in between.
    std::uint64_t callbacksStarted() const { return callbacksStarted_; }

    // Timers: the callback runs firstDelay seconds from now, then every interval seconds when
    // repeating. Callbacks are released (outside any lock) when the timer is cancelled or, for a
    // one-shot timer, after it fired.
    TimerId addTimer(double firstDelay, double interval, bool repeats, Task callback);
    void cancelTimer(TimerId id);
    bool hasTimer(TimerId id) const;
    std::size_t timerCount() const;
    std::optional<double> nextTimerDue() const;
    // Drops every queued task and timer (a Device does it when it shuts down).
    void reset();

private:
    struct Timer {
        TimerId id;
        double interval;
        bool repeats;
        std::shared_ptr<Task> callback;
    };
    // Key: (due time, order of adding).
    using TimerKey = std::pair<double, std::uint64_t>;

    double nowLocked() const;
    bool runTask(const Task& task);
    std::size_t runQueuedTasks();
    // Fires the earliest timer due at or before `limit`; false when there is none.
    bool fireNextTimerDueBy(double limit, bool moveManualClock);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread::id mainThread_;
    ClockKind clock_ = ClockKind::real;
    double manualNow_ = 0;
    std::chrono::steady_clock::time_point realStart_;
    std::deque<Task> tasks_;
    std::map<TimerKey, Timer> timers_;
    std::map<TimerId, TimerKey> timerKeys_;
    TimerId nextTimerId_ = 1;
    std::uint64_t nextTimerOrder_ = 1;
    bool draining_ = false;
    bool woken_ = false;
    std::uint64_t callbacksStarted_ = 0;
};

template <class F>
auto RunLoop::postAndWait(F&& work) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if (isMainThread()) return work();
    auto job = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(work));
    std::future<Result> result = job->get_future();
    post([job] { (*job)(); });
    return result.get();
}

}  // namespace platform
