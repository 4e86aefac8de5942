#pragma once

// Compares files byte for byte, and directory trees by their regular files.

#include <filesystem>
#include <optional>
#include <string>

namespace loadtest {

// Nothing when both files hold the same bytes; else what differs.
std::optional<std::string> fileDifference(const std::filesystem::path& a, const std::filesystem::path& b);

// Nothing when both trees hold the same regular files (relative paths) with the same bytes.
std::optional<std::string> treeDifference(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace loadtest
