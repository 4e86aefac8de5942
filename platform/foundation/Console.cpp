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

    // Writes the file's bytes to standard output through `buffer`, reused: a large write per
    // step, which waits in the kernel for the terminal as a printed text's does. (sendfile
    // returns whenever the terminal has taken what its pipe holds, a few kilobytes: thousands
    // of calls for a large document. A mapping of the file would fault, and end the process,
    // should the file be cut short meanwhile.)
    void writeToStandardOutput(std::string& buffer) const {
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
// Once ended, lines are written by the printing thread itself, at once.
class StandardOutputWriter {
public:
    static StandardOutputWriter& shared() {
        // Never destroyed, and it uses nothing that is: lines printed while static values are
        // torn down still go out. endConsoleWriter is the orderly end; should a program not call
        // it, the exit does.
        static StandardOutputWriter* writer = [] {
            auto* created = new StandardOutputWriter;
            std::atexit([] { shared().end(); });
            return created;
        }();
        return *writer;
    }

    void queue(QueuedLine line) {
        {
            std::unique_lock lock(mutex_);
            if (!ended_) {
                lines_.push_back(std::move(line));
                ++queued_;
                lock.unlock();
                wake_.notify_all();
                return;
            }
            // The lines queued before the end come first.
            written_.wait(lock, [&] { return writtenCount_ >= queued_; });
        }
        std::lock_guard writing(writing_);
        write(line);
        std::fflush(stdout);
    }

    void waitUntilWritten() {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = queued_;
        // However long the terminal takes: the lines must not be lost.
        written_.wait(lock, [&] { return writtenCount_ >= target; });
        lock.unlock();
        std::fflush(stdout);
    }

    // Writes every queued line, then joins the thread.
    void end() {
        {
            std::lock_guard lock(mutex_);
            if (ended_) return;
            ended_ = true;
        }
        wake_.notify_all();
        thread_.join();
        std::fflush(stdout);
    }

private:
    StandardOutputWriter() : fileBuffer_(1 << 20, '\0'), thread_([this] { run(); }) {}

    void write(const QueuedLine& line) {
        if (const auto* file = std::get_if<FileLine>(&line)) {
            file->writeToStandardOutput(fileBuffer_);
        } else {
            const std::string& text =
                std::holds_alternative<std::string>(line) ? std::get<std::string>(line) : *std::get<SharedLine>(line);
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
        std::fputc('\n', stdout);
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return !lines_.empty() || ended_; });
            if (lines_.empty()) return;  // ended, and everything queued is written
            std::deque<QueuedLine> batch;
            batch.swap(lines_);
            lock.unlock();
            {
                std::lock_guard writing(writing_);
                for (const auto& line : batch) write(line);
                std::fflush(stdout);
            }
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
    bool ended_ = false;
    std::mutex writing_;      // one writer of standard output at a time
    std::string fileBuffer_;  // the writer's, for file lines; the printing thread's once ended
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

void endConsoleWriter() { StandardOutputWriter::shared().end(); }

ConsoleSink setConsoleSink(ConsoleSink sink) {
    std::lock_guard lock(state().mutex);
    ConsoleSink previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

}  // namespace platform
