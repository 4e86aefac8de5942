/*
 * Finds resources as regular files directly inside one directory, and holds the process-wide
 * bundle. A lookup checks the name and extension as plain file names before joining them to the
 * directory.
 */
#include "platform/foundation/NSBundle.h"

#include <mutex>
#include <system_error>

namespace platform {
namespace {

struct MainBundleState {
    std::mutex mutex;
    NSBundle bundle{std::filesystem::path{}};
};

MainBundleState& mainBundleState() {
    static MainBundleState instance;
    return instance;
}

}  // namespace

bool isPlainFileName(std::string_view name) {
    // Refusing a leading dot rules out "." and ".." along with hidden files.
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

NSBundle::NSBundle(std::filesystem::path directory) : directory_(std::move(directory)) {}

NSBundle& NSBundle::mainBundle() { return mainBundleState().bundle; }

void NSBundle::setMainBundleDirectory(std::filesystem::path directory) {
    std::lock_guard lock(mainBundleState().mutex);
    // Assigns into the same object, so references that mainBundle has already returned see the new
    // directory.
    mainBundleState().bundle = NSBundle(std::move(directory));
}

std::optional<std::filesystem::path> NSBundle::URLForResource(std::string_view name,
                                                              std::string_view extension) const {
    // With an empty directory the name would be looked up in the current working directory.
    if (directory_.empty() || !isPlainFileName(name)) return std::nullopt;
    std::string fileName(name);
    if (!extension.empty()) {
        if (!isPlainFileName(extension)) return std::nullopt;
        fileName += '.';
        fileName += extension;
    }
    std::filesystem::path candidate = directory_ / fileName;
    // With an error code, a failed lookup reads as not found instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error)) return std::nullopt;
    return candidate;
}

}  // namespace platform
