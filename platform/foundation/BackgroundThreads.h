#pragma once

// Threads that work ahead for the main thread (reading a document before it is needed) are all
// started here, so that a program can wait for every one of them before it ends: a thread still
// running while the exit destroys static values would use memory that is being freed.
//
// Every program calls stopBackgroundThreads (or keeps a BackgroundThreadsStopper) before main
// returns. Should one not, the same runs at exit, but after the static values made since the
// first thread started are gone.

#include <functional>
#include <future>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace platform {

namespace detail {
// Runs `body` on a new thread, kept until joinBackgroundWork. Throws std::system_error when no
// thread can be had.
void startBackgroundThread(std::function<void()> body);
}  // namespace detail

// Runs `work(arguments...)` on a thread of its own; the future gives its result. Unlike
// std::async's, the future does not wait in its destructor: joinBackgroundWork does.
template <typename Work, typename... Arguments>
auto startBackgroundWork(Work work, Arguments&&... arguments) {
    using Result = std::invoke_result_t<Work, std::decay_t<Arguments>...>;
    auto task = std::make_shared<std::packaged_task<Result()>>(
        [work = std::move(work), bound = std::make_tuple(std::forward<Arguments>(arguments)...)]() mutable {
            return std::apply(work, std::move(bound));
        });
    std::future<Result> result = task->get_future();
    detail::startBackgroundThread([task] { (*task)(); });
    return result;
}

// Waits for every work started so far and joins its thread.
void joinBackgroundWork();

// What a program does last: joinBackgroundWork, then the console writes what it has queued and
// ends its writer thread (lines printed later are written by the printing thread itself).
void stopBackgroundThreads();

// Calls stopBackgroundThreads when main's scope ends, whichever way main returns.
class BackgroundThreadsStopper {
public:
    BackgroundThreadsStopper() = default;
    ~BackgroundThreadsStopper() { stopBackgroundThreads(); }
    BackgroundThreadsStopper(const BackgroundThreadsStopper&) = delete;
    BackgroundThreadsStopper& operator=(const BackgroundThreadsStopper&) = delete;
};

}  // namespace platform
