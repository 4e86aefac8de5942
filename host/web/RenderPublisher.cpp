/*
 * Keeps one versioned snapshot under a mutex and wakes waiters when it is replaced or the
 * publisher closes.
 */
#include "host/web/RenderPublisher.h"

#include "host/PageProtocol.h"

namespace host::web {

RenderSnapshot RenderPublisher::publish(const std::string& treeJson) {
    std::lock_guard lock(mutex_);
    // Version 0 means nothing is published yet, so a first tree goes through even if it equals the
    // initially empty treeJson_.
    if (snapshot_.version != 0 && treeJson == treeJson_) return snapshot_;
    treeJson_ = treeJson;
    ++snapshot_.version;
    snapshot_.json = page::snapshotJson(snapshot_.version, treeJson);
    changed_.notify_all();
    return snapshot_;
}

RenderSnapshot RenderPublisher::current() const {
    std::lock_guard lock(mutex_);
    return snapshot_;
}

RenderSnapshot RenderPublisher::waitForChange(std::uint64_t seenVersion,
                                              std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The test is inequality, not order: a caller that saw 7 while the version is 3 returns at
    // once. After close() waits no longer block, so a looping caller has to look at isClosed().
    changed_.wait_for(lock, timeout, [&] { return closed_ || snapshot_.version != seenVersion; });
    return snapshot_;
}

void RenderPublisher::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

bool RenderPublisher::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace host::web
