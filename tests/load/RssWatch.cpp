/*
 * Samples a process's resident memory on a thread, at once and then about once a second, filing
 * each reading under the warm-up or the later peak by its age. The thread and its callers share
 * the figures and the stop flag under one mutex; stop() joins the thread, so figures read after it
 * are final.
 */
#include "RssWatch.h"

#include <algorithm>

#include "AppProcess.h"

namespace loadtest {

RssWatch::RssWatch(pid_t pid, std::chrono::milliseconds warmUp) : pid_(pid), warmUp_(warmUp) {
    thread_ = std::thread([this, started = std::chrono::steady_clock::now()] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // sample() takes this non-recursive mutex itself, so calling it with the lock held
            // would deadlock.
            lock.unlock();
            sample(started);
            lock.lock();
            wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; });
        }
    });
}

void RssWatch::sample(std::chrono::steady_clock::time_point started) {
    const auto bytes = residentBytes(pid_);
    // A failed reading leaves the figures as they were.
    if (!bytes) return;
    const bool warmingUp = std::chrono::steady_clock::now() - started <= warmUp_;
    std::lock_guard lock(mutex_);
    std::uint64_t& peak = warmingUp ? figures_.warmUpPeak : figures_.laterPeak;
    peak = std::max(peak, *bytes);
    figures_.last = *bytes;
}

void RssWatch::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

RssFigures RssWatch::figures() const {
    std::lock_guard lock(mutex_);
    return figures_;
}

}  // namespace loadtest
