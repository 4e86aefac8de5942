#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// The image catalogue: an index of the picture files under <bundle>/Assets, built once.
// A picture "Assets/images/wren.png" is found as "images/wren.png" and as "images/wren".
// Lookups go through the index only, so an image name is never used as a path.
class AssetCatalog {
public:
    static AssetCatalog& shared();

    // Rebuilds the index from a directory (the host calls it after choosing the bundle).
    void load(const std::filesystem::path& assetsDirectory);

    std::optional<std::filesystem::path> fileForName(std::string_view name);

private:
    void loadFromMainBundleIfNeeded();

    std::mutex mutex_;
    bool loaded_ = false;
    std::unordered_map<std::string, std::filesystem::path> files_;
};

}  // namespace platform
