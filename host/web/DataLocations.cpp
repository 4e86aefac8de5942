#include "host/web/DataLocations.h"

#include <unistd.h>

#include <cstdlib>

namespace host::web {
namespace {

namespace fs = std::filesystem;

// The file every bundle has; a directory with other content is not ours to replace.
constexpr const char* kBundleMarker = "search.json";

fs::path absoluteNormal(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::absolute(path).lexically_normal() : absolute;
}

// True when `inner` is `outer` or lies inside it.
bool isWithin(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

std::string describe(const std::error_code& error) { return error.message(); }

bool copyFresh(const fs::path& shipped, const fs::path& target, std::string& error) {
    const fs::path partial = target.parent_path() / (".lendrobe-partial-" + std::to_string(::getpid()));
    std::error_code code;
    fs::remove_all(partial, code);
    fs::copy(shipped, partial, fs::copy_options::recursive, code);
    if (code) {
        fs::remove_all(partial, code);
        error = "Cannot copy the shipped bundle to " + target.string() + ": " + describe(code);
        return false;
    }
    if (fs::exists(target, code)) {
        const fs::path old = target.parent_path() / (".lendrobe-old-" + std::to_string(::getpid()));
        fs::remove_all(old, code);
        fs::rename(target, old, code);
        if (code) {
            fs::remove_all(partial, code);
            error = "Cannot replace " + target.string() + ": " + describe(code);
            return false;
        }
        fs::rename(partial, target, code);
        if (code) {
            std::error_code undo;
            fs::rename(old, target, undo);  // put the old bundle back
            fs::remove_all(partial, undo);
            error = "Cannot replace " + target.string() + ": " + describe(code);
            return false;
        }
        fs::remove_all(old, code);
        return true;
    }
    fs::rename(partial, target, code);
    if (code) {
        fs::remove_all(partial, code);
        error = "Cannot create " + target.string() + ": " + describe(code);
        return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> defaultDataDirectory(std::string& error) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "lendrobe";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "lendrobe";
    }
    error = "Cannot tell where to keep the app's data: set HOME or XDG_DATA_HOME, or give --bundle and --documents.";
    return std::nullopt;
}

bool prepareBundle(const fs::path& shipped, const fs::path& bundle, bool reset, BundlePreparation& what,
                   std::string& error) {
    const fs::path shippedPath = absoluteNormal(shipped);
    const fs::path bundlePath = absoluteNormal(bundle);
    if (isWithin(bundlePath, shippedPath) || isWithin(shippedPath, bundlePath)) {
        error = "The shipped bundle " + shippedPath.string() +
                " is never written: choose a bundle directory outside it (--bundle).";
        return false;
    }
    std::error_code code;
    const bool exists = fs::exists(bundlePath, code);
    if (exists && !fs::is_directory(bundlePath, code)) {
        error = bundlePath.string() + " is not a directory.";
        return false;
    }
    if (exists && !reset) {
        what = BundlePreparation::used;
        return true;
    }
    if (exists) {
        const bool empty = fs::is_empty(bundlePath, code);
        if (!empty && !fs::is_regular_file(bundlePath / kBundleMarker, code)) {
            error = "Not resetting " + bundlePath.string() + ": it does not look like a Lendrobe bundle (no " +
                    kBundleMarker + ").";
            return false;
        }
    }
    fs::create_directories(bundlePath.parent_path(), code);
    if (code) {
        error = "Cannot create " + bundlePath.parent_path().string() + ": " + describe(code);
        return false;
    }
    if (!copyFresh(shippedPath, bundlePath, error)) return false;
    what = exists ? BundlePreparation::restored : BundlePreparation::copied;
    return true;
}

bool prepareDocuments(const fs::path& documents, std::string& error) {
    std::error_code code;
    fs::create_directories(documents, code);
    if (code || !fs::is_directory(documents, code)) {
        error = "Cannot use " + documents.string() + " as the documents directory" +
                (code ? ": " + describe(code) : std::string(": it is not a directory"));
        return false;
    }
    return true;
}

}  // namespace host::web
