#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Console.h"

namespace conformance {

// The public JSON parsing cases: y_ must be accepted, n_ refused, i_ either way.
inline std::filesystem::path suiteDirectory() {
    return std::filesystem::path(LENDROBE_SOURCE_DIR) / ".." / "shared" / "conformance" / "json-test-suite" /
           "test_parsing";
}

struct SuiteCase {
    std::string name;
    std::string bytes;
};

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every case, sorted by name so a failure report reads the same on every run.
inline std::vector<SuiteCase> suiteCases() {
    std::vector<SuiteCase> cases;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(suiteDirectory(), error)) {
        if (entry.path().extension() == ".json") {
            cases.push_back({entry.path().filename().string(), readBytes(entry.path())});
        }
    }
    std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.name < b.name; });
    return cases;
}

// A directory for a bundle, removed with everything in it.
class ScratchBundle {
public:
    explicit ScratchBundle(const std::string& tag)
        : path_(std::filesystem::temp_directory_path() /
                ("lendrobe-conformance-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchBundle() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchBundle(const ScratchBundle&) = delete;
    ScratchBundle& operator=(const ScratchBundle&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    std::filesystem::path path_;
};

// Collects the console lines printed while it lives.
class ConsoleLines {
public:
    ConsoleLines() : sink_([this](std::string_view line) { lines_.emplace_back(line); }) {}
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    platform::ScopedConsoleSink sink_;
};

}  // namespace conformance
