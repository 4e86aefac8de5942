/*
 * Compares a fresh stat of the path with the identity kept from the previous look, and asks the
 * store's cache only when the two differ.
 */
#include "model/store/DocumentWatch.h"

#include <sys/stat.h>

#include <utility>

#include "model/store/DocumentCache.h"

namespace model {
namespace {

std::optional<FileIdentity> lookAt(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity::of(info);
}

}  // namespace

DocumentWatch::DocumentWatch(std::filesystem::path path) : path_(std::move(path)), seen_(lookAt(path_)) {}

bool DocumentWatch::changedFromOutside() {
    const std::optional<FileIdentity> now = lookAt(path_);
    if (now == seen_) return false;
    // Kept before the store is asked, so one change is answered once; a vanished file is kept as
    // nothing, which its return then differs from.
    seen_ = now;
    if (!now) return false;  // gone: nothing to show until it is back
    const std::optional<FileIdentity> stores = identityKnownOf(path_);
    return !(stores && *stores == *now);
}

}  // namespace model
