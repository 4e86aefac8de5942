#include "platform/Console.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

namespace platform {
namespace {

using SharedLine = std::shared_ptr<const std::string>;

struct ConsoleState {
    std::mutex mutex;
    ConsoleSink sink;
};

ConsoleState& state() {
    static ConsoleState instance;
    return instance;
}

// Writes queued lines to standard output on its own thread, in the order they were queued.
class StandardOutputWriter {
public:
    static StandardOutputWriter& shared() {
        // Never destroyed: lines printed while static objects are torn down still go out, and
        // the thread is never joined during exit (flushConsole is the orderly end).
        static StandardOutputWriter* writer = [] {
            auto* created = new StandardOutputWriter;
            std::atexit([] { shared().waitUntilWritten(); });
            return created;
        }();
        return *writer;
    }

    void queue(std::variant<std::string, SharedLine> line) {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
            ++queued_;
        }
        wake_.notify_all();
    }

    void waitUntilWritten() {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = queued_;
        // However long the terminal takes: the lines must not be lost.
        written_.wait(lock, [&] { return writtenCount_ >= target; });
        lock.unlock();
        std::fflush(stdout);
    }

private:
    StandardOutputWriter() : thread_([this] { run(); }) { thread_.detach(); }

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return !lines_.empty(); });
            std::deque<std::variant<std::string, SharedLine>> batch;
            batch.swap(lines_);
            lock.unlock();
            for (const auto& line : batch) {
                const std::string& text = std::holds_alternative<std::string>(line)
                                              ? std::get<std::string>(line)
                                              : *std::get<SharedLine>(line);
                std::fwrite(text.data(), 1, text.size(), stdout);
                std::fputc('\n', stdout);
            }
            std::fflush(stdout);
            const std::size_t count = batch.size();
            batch.clear();  // let go of shared texts before saying they are written
            lock.lock();
            writtenCount_ += count;
            written_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<std::variant<std::string, SharedLine>> lines_;
    std::uint64_t queued_ = 0;
    std::uint64_t writtenCount_ = 0;
    std::thread thread_;
};

ConsoleSink currentSink() {
    std::lock_guard lock(state().mutex);
    return state().sink;
}

}  // namespace

void print(std::string_view line) {
    if (ConsoleSink sink = currentSink()) {
        sink(line);
        return;
    }
    StandardOutputWriter::shared().queue(std::string(line));
}

void printShared(std::shared_ptr<const std::string> line) {
    if (!line) return print(std::string_view());
    if (ConsoleSink sink = currentSink()) {
        sink(*line);
        return;
    }
    StandardOutputWriter::shared().queue(std::move(line));
}

void flushConsole() { StandardOutputWriter::shared().waitUntilWritten(); }

ConsoleSink setConsoleSink(ConsoleSink sink) {
    std::lock_guard lock(state().mutex);
    ConsoleSink previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

}  // namespace platform
