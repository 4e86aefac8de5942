#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The app's console: every call prints one line. Standard output by default; tests and
// hosts install their own sink to capture the lines.
//
// Decisions:
// - Standard output is written by a writer thread of its own: the caller only queues the
//   line, so a slow terminal (or one that stopped reading) never holds up the main loop.
//   Every line is kept, in order, until it is written; flushConsole waits for them.
// - A long text printed again and again (the whole document on every refresh) is queued as a
//   shared, unchanging text: no copy per print.
// - A text that a file holds too (the copy the document store has just written) is printed
//   from that file: the writer sends the file's bytes to standard output itself, so a slow
//   terminal keeps no text in memory, and the caller may change its own text at once.
// - An installed sink is called at once, on the printing thread, as before.
using ConsoleSink = std::function<void(std::string_view line)>;

void print(std::string_view line);
// The same for a text shared with the caller, which must not change it afterwards.
void printShared(std::shared_ptr<const std::string> line);

// The same for the bytes of an open regular file, read when the line's turn comes; the console
// closes the descriptor once done. The caller keeps the file from being written meanwhile
// (platform::holdForReading).
void printFile(int descriptor);

// Waits until every line queued so far has reached standard output, then flushes it.
void flushConsole();

// Writes every queued line and ends the writer thread; later lines are written at once by the
// thread that prints them. What a program does before main returns (stopBackgroundThreads);
// runs by itself at exit otherwise.
void endConsoleWriter();

// Installs a sink and returns the one it replaces. An empty sink restores standard output.
ConsoleSink setConsoleSink(ConsoleSink sink);

// Installs a sink for the lifetime of the guard, then puts the previous one back.
class ScopedConsoleSink {
public:
    explicit ScopedConsoleSink(ConsoleSink sink) : previous_(setConsoleSink(std::move(sink))) {}
    ~ScopedConsoleSink() { setConsoleSink(std::move(previous_)); }
    ScopedConsoleSink(const ScopedConsoleSink&) = delete;
    ScopedConsoleSink& operator=(const ScopedConsoleSink&) = delete;

private:
    ConsoleSink previous_;
};

}  // namespace platform
