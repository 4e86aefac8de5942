/*
 * Walks an assets directory and maps picture names to file paths. A lookup first makes sure an
 * index was loaded, taking the main bundle's if none was, then searches the map under the mutex
 * that guards it. A new index is built aside and swapped in whole.
 */
#include "platform/graphics/AssetCatalog.h"

#include <system_error>

#include "platform/foundation/NSBundle.h"

namespace platform {
namespace {

// The comparison is case-sensitive, so "wren.PNG" is left out.
bool isPictureFile(const std::filesystem::path& path) {
    auto extension = path.extension().string();
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

AssetCatalog& AssetCatalog::shared() {
    static AssetCatalog instance;
    return instance;
}

void AssetCatalog::load(const std::filesystem::path& assetsDirectory) {
    std::unordered_map<std::string, std::filesystem::path> files;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(assetsDirectory, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || !isPictureFile(it->path())) continue;
        auto relative = it->path().lexically_relative(assetsDirectory);
        auto withExtension = relative.generic_string();
        auto withoutExtension = relative.parent_path() / relative.stem();
        // emplace keeps the first entry: when a.png and a.jpg sit side by side, "a" means
        // whichever the walk met first.
        files.emplace(withExtension, it->path());
        files.emplace(withoutExtension.generic_string(), it->path());
    }
    std::lock_guard lock(mutex_);
    files_ = std::move(files);
    loaded_ = true;
}

void AssetCatalog::loadFromMainBundleIfNeeded() {
    {
        // The lock ends with this block because load() takes the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        if (loaded_) return;
    }
    load(NSBundle::mainBundle().bundlePath() / "Assets");
}

std::optional<std::filesystem::path> AssetCatalog::fileForName(std::string_view name) {
    loadFromMainBundleIfNeeded();
    std::lock_guard lock(mutex_);
    auto found = files_.find(std::string(name));
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

}  // namespace platform
