#pragma once

// Work on a document done ahead on a worker thread, for the main thread to take later: a
// result is handed over once, and only while the document still has the identity the worker
// read it with (the result's `identity`). Main thread only, apart from the work itself.

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "model/FileIdentity.h"
#include "platform/foundation/BackgroundThreads.h"

namespace model {

template <typename Result>
class WorkAhead {
public:
    // Started since the last forget(), whether or not taken since.
    bool started() const { return document_.has_value(); }
    // Started and not taken yet.
    bool waiting() const { return result_.valid(); }

    // Runs `work(arguments...)` on a thread of its own, for `document` (one that
    // platform::stopBackgroundThreads joins before the program ends).
    template <typename Work, typename... Arguments>
    void start(const std::filesystem::path& document, Work work, Arguments&&... arguments) {
        document_ = document.string();
        result_ = platform::startBackgroundWork(std::move(work), std::forward<Arguments>(arguments)...);
    }

    // The result (waiting for the work to finish), when the work was for `document`, made one,
    // and the file still has the identity the result was made from. Let go of either way.
    std::optional<Result> take(const std::filesystem::path& document) {
        if (!result_.valid()) return std::nullopt;
        std::optional<Result> result = result_.get();
        if (!result || *document_ != document.string()) return std::nullopt;
        const std::optional<FileIdentity> now = identityOf(document);
        if (!now || !(*now == result->identity)) return std::nullopt;
        return result;
    }

    // Waits until the work is done; its result stays, to be taken.
    void wait() const {
        if (result_.valid()) result_.wait();
    }

    // Waits for the work and drops its result.
    void forget() {
        wait();
        result_ = {};
        document_.reset();
    }

private:
    std::optional<std::string> document_;
    std::future<std::optional<Result>> result_;
};

}  // namespace model
