#include "platform/foundation/Console.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

namespace platform {
namespace {

using SharedLine = std::shared_ptr<const std::string>;

// An open file whose bytes are a line; closed when the line is done with.
class FileLine {
public:
    explicit FileLine(int descriptor) : descriptor_(descriptor) {}
    ~FileLine() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    FileLine(FileLine&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileLine& operator=(FileLine&&) = delete;
    FileLine(const FileLine&) = delete;

    // Every byte of the file, from its start.
    std::string read() const {
        std::string text;
        std::string buffer(1 << 16, '\0');
        readInSteps(buffer, [&](std::string_view part) { text.append(part); });
        return text;
    }

    // Writes the file's bytes to standard output through one buffer, reused: a large write per
    // step, which waits in the kernel for the terminal as a printed text's does. (sendfile
    // returns whenever the terminal has taken what its pipe holds, a few kilobytes: thousands
    // of calls for a large document. A mapping of the file would fault, and end the process,
    // should the file be cut short meanwhile.)
    void writeToStandardOutput() const {
        static std::string buffer(1 << 20, '\0');
        readInSteps(buffer, [](std::string_view part) { std::fwrite(part.data(), 1, part.size(), stdout); });
    }

private:
    // Hands the file's bytes, from its start, to `take`, a buffer's worth at a time.
    template <typename Take>
    void readInSteps(std::string& buffer, Take take) const {
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(descriptor_, buffer.data(), buffer.size(), at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            take(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            at += got;
        }
    }

    int descriptor_;
};

using QueuedLine = std::variant<std::string, SharedLine, FileLine>;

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

    void queue(QueuedLine line) {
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
            std::deque<QueuedLine> batch;
            batch.swap(lines_);
            lock.unlock();
            for (const auto& line : batch) {
                if (const auto* file = std::get_if<FileLine>(&line)) {
                    file->writeToStandardOutput();
                } else {
                    const std::string& text = std::holds_alternative<std::string>(line)
                                                  ? std::get<std::string>(line)
                                                  : *std::get<SharedLine>(line);
                    std::fwrite(text.data(), 1, text.size(), stdout);
                }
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
    std::deque<QueuedLine> lines_;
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

void printFile(int descriptor) {
    FileLine file(descriptor);
    if (ConsoleSink sink = currentSink()) {
        sink(file.read());
        return;
    }
    StandardOutputWriter::shared().queue(std::move(file));
}

void flushConsole() { StandardOutputWriter::shared().waitUntilWritten(); }

ConsoleSink setConsoleSink(ConsoleSink sink) {
    std::lock_guard lock(state().mutex);
    ConsoleSink previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

}  // namespace platform
