#pragma once

// Collects the console lines printed while it lives, in order.

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Console.h"

namespace testsupport {

class ConsoleCapture {
public:
    ConsoleCapture() : sink_([this](std::string_view line) { lines_.emplace_back(line); }) {}
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    platform::ScopedConsoleSink sink_;
};

}  // namespace testsupport
