#pragma once

// Runs work on the main run loop from an HTTP worker and waits for its result, at most
// `timeout`. An app that is busy (or a main thread that has stopped) costs the request a
// refusal, never a worker stuck for good. The work is copied into the task, so a task that
// runs after its caller gave up touches nothing of the caller's.

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace host::web {

template <class Work>
auto callOnMainLoop(Work work, std::chrono::milliseconds timeout)
    -> std::optional<std::invoke_result_t<Work&>> {
    using Result = std::invoke_result_t<Work&>;
    platform::RunLoop& loop = platform::RunLoop::main();
    if (loop.isMainThread()) return work();
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> result = task->get_future();
    loop.post([task] { (*task)(); });
    if (result.wait_for(timeout) != std::future_status::ready) return std::nullopt;
    return result.get();
}

}  // namespace host::web
