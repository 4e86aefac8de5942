#pragma once

// Whole-file reads and writes for tests, bytes as they are.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace testsupport {

inline void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The JSON conformance cases kept in the repository (y_, n_ and i_ files).
inline std::filesystem::path jsonTestSuiteDirectory() {
    return std::filesystem::path(LENDROBE_SOURCE_DIR) / "tests" / "data" / "json-test-suite" / "test_parsing";
}

}  // namespace testsupport
