#pragma once

// Samples a process's resident set size once a second on its own thread. Samples in the
// first `warmUp` make the warm-up peak; the later ones must stay within warm-up peak + slack.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace loadtest {

struct RssFigures {
    std::uint64_t warmUpPeak = 0;
    std::uint64_t laterPeak = 0;  // 0: no sample after the warm-up
    std::uint64_t last = 0;
};

class RssWatch {
public:
    RssWatch(pid_t pid, std::chrono::milliseconds warmUp);
    ~RssWatch() { stop(); }
    RssWatch(const RssWatch&) = delete;
    RssWatch& operator=(const RssWatch&) = delete;

    void stop();
    RssFigures figures() const;

private:
    void sample(std::chrono::steady_clock::time_point started);

    pid_t pid_;
    std::chrono::milliseconds warmUp_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    RssFigures figures_;
    std::thread thread_;
};

}  // namespace loadtest
