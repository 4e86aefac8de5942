#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "file:///…" text of an absolute path, percent-encoded as RFC 3986 requires (a space becomes
// %20). Nothing for a relative path.
std::optional<std::string> fileURLFromPath(const std::filesystem::path& absolutePath);

// The local path a file URL names, or nothing when the text is not a valid URL, not of the
// "file" scheme, names another host, carries a query, or decodes to a path with a NUL.
std::optional<std::filesystem::path> pathFromFileURL(std::string_view url);

}  // namespace platform
