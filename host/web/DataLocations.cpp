/*
 * Chooses the per-user data folder from the environment and prepares the bundle and documents
 * folders. Preparing a bundle compares its path with the shipped one, decides whether to keep,
 * fill or replace what is there, and then has a complete private copy built beside the target and
 * renamed into place. Failures come back as false or an empty optional, with a sentence for the
 * user in `error`.
 */
#include "host/web/DataLocations.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace host::web {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kPrivateFolder = fs::perms::owner_all;
constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;

fs::path absoluteNormal(const fs::path& path) {
    // weakly_canonical resolves links in the part of the path that exists and accepts a rest that
    // does not, so a bundle not yet made can still be compared. If it fails, the path is only
    // tidied as text, with links left unresolved.
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::absolute(path).lexically_normal() : absolute;
}

// True when `inner` is `outer` or lies inside it.
bool isWithin(const fs::path& inner, const fs::path& outer) {
    // Compares whole components, not characters: "/data/Bundle2" is not within "/data/Bundle",
    // though its text starts the same.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

std::string describe(const std::error_code& error) { return error.message(); }

// Creates `folder` and any missing parents, each new one 0700.
bool createPrivateFolders(const fs::path& folder, std::error_code& code) {
    // Ends the recursion at the nearest existing ancestor, whose permissions stay as they are.
    if (fs::exists(folder, code)) return !code;
    if (folder.has_parent_path() && folder.parent_path() != folder && !createPrivateFolders(folder.parent_path(), code)) {
        return false;
    }
    // create_directory returns false without an error when the folder has appeared meanwhile; that
    // case goes on.
    if (!fs::create_directory(folder, code) && code) return false;
    fs::permissions(folder, kPrivateFolder, code);
    return !code;
}

// Folders 0700, files 0600, throughout a fresh copy.
bool makePrivate(const fs::path& root, std::error_code& code) {
    fs::permissions(root, kPrivateFolder, code);
    for (auto it = fs::recursive_directory_iterator(root, code); !code && it != fs::recursive_directory_iterator();
         it.increment(code)) {
        // fs::permissions follows links, so without this skip the mode of a link's target would
        // change.
        if (it->is_symlink(code)) continue;
        fs::permissions(it->path(), it->is_directory(code) ? kPrivateFolder : kPrivateFile, code);
    }
    return !code;
}

bool writeStamp(const fs::path& bundle) {
    std::ofstream stamp(bundle / kBundleStamp);
    stamp << "Lendrobe made this folder from its sample bundle. `lendrobe --reset` replaces only a folder with\n"
             "this file, and moves the old one aside instead of deleting it.\n";
    // Output is buffered: the flush brings out a write error, such as a full disk, before the
    // result is taken.
    return static_cast<bool>(stamp.flush());
}

// "<bundle>.old-20261216-0412" beside the bundle; "-2", "-3"... when that is taken.
fs::path asideName(const fs::path& target) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    // The time goes down to the second, as in "Bundle.old-20261216-041207"; a second reset within
    // that second gets "-2".
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = target.filename().string() + ".old-" + stamp;
    fs::path aside = target.parent_path() / base;
    std::error_code code;
    for (int n = 2; fs::exists(aside, code); ++n) aside = target.parent_path() / (base + "-" + std::to_string(n));
    return aside;
}

bool copyFresh(const fs::path& shipped, const fs::path& target, fs::path& movedAside, std::string& error) {
    // A sibling of the target is normally on the same file system, which rename needs. The process
    // id keeps two launches from sharing a partial copy, and the removal below clears a leftover
    // under the same name.
    const fs::path partial = target.parent_path() / (".lendrobe-partial-" + std::to_string(::getpid()));
    std::error_code code;
    fs::remove_all(partial, code);
    fs::copy(shipped, partial, fs::copy_options::recursive, code);
    // The stamp first, so that it is made private with the rest.
    const bool stamped = !code && writeStamp(partial);
    if (!code) makePrivate(partial, code);
    if (code || !stamped) {
        // The reason is taken before remove_all, which overwrites `code`.
        const std::string reason = code ? describe(code) : "cannot write " + std::string(kBundleStamp);
        fs::remove_all(partial, code);
        error = "Cannot copy the shipped bundle to " + target.string() + ": " + reason;
        return false;
    }
    if (fs::exists(target, code)) {
        const fs::path aside = asideName(target);
        // A directory cannot be renamed onto one that has content, so the old bundle must move
        // away first. For a moment no folder has the target's name.
        fs::rename(target, aside, code);
        if (code) {
            fs::remove_all(partial, code);
            error = "Cannot move " + target.string() + " aside: " + describe(code);
            return false;
        }
        fs::rename(partial, target, code);
        if (code) {
            // A separate code for the undo steps keeps the rename's own error for the message
            // below.
            std::error_code undo;
            fs::rename(aside, target, undo);  // put the old bundle back
            fs::remove_all(partial, undo);
            error = "Cannot replace " + target.string() + ": " + describe(code);
            return false;
        }
        // Set only after both renames succeed, so a failed reset reports no moved folder.
        movedAside = aside;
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

bool prepareBundle(const fs::path& shipped, const fs::path& bundle, bool reset, BundleOutcome& outcome,
                   std::string& error) {
    const fs::path shippedPath = absoluteNormal(shipped);
    const fs::path bundlePath = absoluteNormal(bundle);
    // Checked both ways: a bundle inside the shipped folder would be copied into its own source,
    // and one around it would take the shipped files along when moved aside.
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
    outcome = BundleOutcome{};
    // An existing folder is used as it is, stamped or not; the outcome stays `used`.
    if (exists && !reset) return true;
    bool empty = false;
    if (exists) {
        empty = fs::is_empty(bundlePath, code);
        // An empty folder needs no stamp, as replacing it loses nothing.
        if (!empty && !fs::is_regular_file(bundlePath / kBundleStamp, code)) {
            error = "Not resetting " + bundlePath.string() + ": Lendrobe did not make this folder (it has no " +
                    kBundleStamp + " file). Move it away yourself, or choose another folder with --bundle.";
            return false;
        }
        // With the empty folder gone, copyFresh finds no target and leaves no ".old-" folder
        // behind.
        if (empty) fs::remove(bundlePath, code);
    }
    // Only the parent is made here: it must hold the partial copy, while the bundle itself arrives
    // by rename.
    if (!createPrivateFolders(bundlePath.parent_path(), code)) {
        error = "Cannot create " + bundlePath.parent_path().string() + ": " + describe(code);
        return false;
    }
    if (!copyFresh(shippedPath, bundlePath, outcome.movedAside, error)) return false;
    // `exists` still tells how things were at the start: a missing or an empty folder gives
    // `copied`, a stamped one that was reset gives `restored`.
    outcome.what = exists && !empty ? BundlePreparation::restored : BundlePreparation::copied;
    return true;
}

bool prepareDocuments(const fs::path& documents, std::string& error) {
    std::error_code code;
    createPrivateFolders(documents, code);
    // A plain file at this path passes createPrivateFolders, since it exists, and is caught by the
    // directory test with no error code set; hence the two endings of the message.
    if (code || !fs::is_directory(documents, code)) {
        error = "Cannot use " + documents.string() + " as the documents directory" +
                (code ? ": " + describe(code) : std::string(": it is not a directory"));
        return false;
    }
    return true;
}

}  // namespace host::web
