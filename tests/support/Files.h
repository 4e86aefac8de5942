#pragma once

// Whole-file reads and writes for tests, bytes as they are.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in `dir` besides the spares that a document's saves keep beside it
// (platform::rewriteFileAtomically): what a failed save must not leave behind.
inline std::vector<std::string> namesBesideSpares(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".spare-") == std::string::npos) names.push_back(name);
    }
    return names;
}

// The JSON conformance cases kept in the repository (y_, n_ and i_ files).
inline std::filesystem::path jsonTestSuiteDirectory() {
    return std::filesystem::path(LENDROBE_SOURCE_DIR) / "tests" / "data" / "json-test-suite" / "test_parsing";
}

}  // namespace testsupport
