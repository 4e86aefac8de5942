#include "platform/Console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {

struct ConsoleState {
    std::mutex mutex;
    ConsoleSink sink;
};

ConsoleState& state() {
    static ConsoleState instance;
    return instance;
}

void writeToStandardOutput(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void print(std::string_view line) {
    ConsoleSink sink;
    {
        std::lock_guard lock(state().mutex);
        sink = state().sink;
    }
    if (sink) {
        sink(line);
    } else {
        writeToStandardOutput(line);
    }
}

ConsoleSink setConsoleSink(ConsoleSink sink) {
    std::lock_guard lock(state().mutex);
    ConsoleSink previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

}  // namespace platform
