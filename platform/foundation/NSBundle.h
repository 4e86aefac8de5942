#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The app's bundle: a directory of resources found by name and extension. A resource name
// is never treated as a path: names with a slash, a NUL or a leading dot find nothing.
class NSBundle {
public:
    explicit NSBundle(std::filesystem::path directory);

    // The process-wide bundle. Its directory is chosen once by the host (or a test) with
    // setMainBundleDirectory before the app runs.
    static NSBundle& mainBundle();
    static void setMainBundleDirectory(std::filesystem::path directory);

    const std::filesystem::path& bundlePath() const { return directory_; }

    // The location of an existing regular file "<name>.<extension>", or nothing.
    std::optional<std::filesystem::path> URLForResource(std::string_view name,
                                                        std::string_view extension) const;
    std::optional<std::filesystem::path> pathForResource(std::string_view name,
                                                         std::string_view type) const {
        return URLForResource(name, type);
    }

private:
    std::filesystem::path directory_;
};

// True when a text can name a single file inside a directory without leaving it.
bool isPlainFileName(std::string_view name);

}  // namespace platform
