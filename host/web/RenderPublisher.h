#pragma once

// The latest rendered screen as JSON, with a version that goes up each time it changes. The
// main thread publishes after every event and after every timer; the page's event stream
// waits here for a version it has not seen. Waits are bounded, and closing wakes every waiter.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace host::web {

struct RenderSnapshot {
    std::uint64_t version = 0;
    std::string json;  // page::snapshotJson of the screen; empty before the first publish
};

class RenderPublisher {
public:
    // Stores the screen (page::treeJson) when it differs from the current one. Returns the
    // snapshot in force.
    RenderSnapshot publish(const std::string& treeJson);
    RenderSnapshot current() const;

    // Waits until the version differs from `seenVersion`, the publisher closes, or the timeout
    // passes; returns the current snapshot in every case.
    RenderSnapshot waitForChange(std::uint64_t seenVersion, std::chrono::milliseconds timeout) const;

    void close();
    bool isClosed() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string treeJson_;
    RenderSnapshot snapshot_;
    bool closed_ = false;
};

}  // namespace host::web
