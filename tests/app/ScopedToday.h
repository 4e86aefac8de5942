#pragma once

// Sets LENDROBE_TODAY for the life of the object and puts back what was there before, so a test
// picks the day the app lives in without leaking it into the next test.

#include <cstdlib>
#include <optional>
#include <string>

namespace apptest {

class ScopedToday {
public:
    explicit ScopedToday(const std::string& isoDate) {
        if (const char* before = std::getenv("LENDROBE_TODAY")) before_ = before;
        set(isoDate);
    }
    ~ScopedToday() {
        if (before_) {
            ::setenv("LENDROBE_TODAY", before_->c_str(), 1);
        } else {
            ::unsetenv("LENDROBE_TODAY");
        }
    }
    ScopedToday(const ScopedToday&) = delete;
    ScopedToday& operator=(const ScopedToday&) = delete;

    // Moves the day on, as if the app were opened again later.
    void set(const std::string& isoDate) { ::setenv("LENDROBE_TODAY", isoDate.c_str(), 1); }

private:
    std::optional<std::string> before_;
};

}  // namespace apptest
