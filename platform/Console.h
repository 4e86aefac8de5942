#pragma once

#include <functional>
#include <string_view>

namespace platform {

// The app's console: every call prints one line. Standard output by default; tests and
// hosts install their own sink to capture the lines.
using ConsoleSink = std::function<void(std::string_view line)>;

void print(std::string_view line);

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
