#include "platform/foundation/BackgroundThreads.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"

namespace platform {
namespace {

struct StartedThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

struct Started {
    std::mutex mutex;
    std::vector<StartedThread> threads;
};

// Never destroyed: the exit's own call (below) may come after static values are gone.
Started& started() {
    static Started* instance = [] {
        auto* created = new Started;
        std::atexit(joinBackgroundWork);
        return created;
    }();
    return *instance;
}

}  // namespace

namespace detail {

void startBackgroundThread(std::function<void()> body) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([body = std::move(body), done] {
        body();
        done->store(true);
    });
    std::vector<StartedThread> finished;
    {
        std::lock_guard lock(started().mutex);
        auto& threads = started().threads;
        // Threads whose work is over are joined as new ones start: the list stays short.
        for (auto it = threads.begin(); it != threads.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
        threads.push_back({std::move(thread), std::move(done)});
    }
    for (StartedThread& over : finished) over.thread.join();
}

}  // namespace detail

void joinBackgroundWork() {
    std::vector<StartedThread> threads;
    {
        std::lock_guard lock(started().mutex);
        threads.swap(started().threads);
    }
    for (StartedThread& running : threads) running.thread.join();
}

void stopBackgroundThreads() {
    joinBackgroundWork();
    endConsoleWriter();
}

}  // namespace platform
