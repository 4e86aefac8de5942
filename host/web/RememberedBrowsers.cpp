/*
 * Keeps a capped list of hashes of browser secrets in memory and mirrors it in a text file. load()
 * fills the list from the file, remember() writes the longer list to the file before adopting it,
 * and recognises() hashes what a browser shows and looks for it in the list. One mutex guards the
 * list. forgetAll() works on the file alone, so an object that has already loaded keeps its list
 * until load() runs again.
 */
#include "host/web/RememberedBrowsers.h"

#include <sodium.h>

#include <fstream>
#include <stdexcept>
#include <sstream>
#include <system_error>

#include "host/web/AccessToken.h"
#include "platform/foundation/AtomicFile.h"

namespace host::web {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHashDigits = 64;
constexpr const char* kHeader =
    "# Browsers that may open this bundle's app without a new token: the SHA-256 of each one's cookie.\n"
    "# Delete this file (or run lendrobe --forget-browsers) to forget them all.\n";

// Capital hex digits are refused because sha256Hex writes lowercase and the hashes are compared as
// text. Header lines never pass, as they start with #.
bool isHashLine(std::string_view line) {
    if (line.size() != kHashDigits) return false;
    for (char c : line) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    // Safe to call from any thread, as often as asked: it sets up once.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    unsigned char digest[crypto_hash_sha256_BYTES];
    const unsigned int length = crypto_hash_sha256_BYTES;
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3A becomes "3a".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

RememberedBrowsers::RememberedBrowsers(fs::path file) : file_(std::move(file)) {}

bool RememberedBrowsers::load(std::string& error) {
    std::lock_guard lock(mutex_);
    hashes_.clear();
    std::error_code missing;
    if (!fs::exists(file_, missing)) return true;
    std::ifstream in(file_);
    if (!in) {
        error = "cannot read " + file_.string();
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the \r of a CRLF ending in place; the hash would then count 65 characters
        // and be dropped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (isHashLine(line)) hashes_.push_back(line);
    }
    // With 35 lines the first 3, the oldest, go. The size test must come first: in a shorter list,
    // end() - 32 would lie before begin().
    if (hashes_.size() > kMostRemembered) hashes_.erase(hashes_.begin(), hashes_.end() - kMostRemembered);
    return true;
}

bool RememberedBrowsers::recognises(std::string_view secret) const {
    const std::string hash = sha256Hex(secret);
    std::lock_guard lock(mutex_);
    bool found = false;
    // The comparison stands left of || so that it runs for every entry, even after a match.
    for (const auto& kept : hashes_) found = sameSecret(kept, hash) || found;
    return found;
}

std::optional<std::string> RememberedBrowsers::remember(std::string& error) {
    std::string secret = makeAccessToken();
    std::lock_guard lock(mutex_);
    // The change is made on a copy, so a failed write leaves the list as it was. The lock is held
    // through the write: otherwise two calls at once could each save a list without the other's
    // hash.
    std::vector<std::string> next = hashes_;
    next.push_back(sha256Hex(secret));
    if (next.size() > kMostRemembered) next.erase(next.begin(), next.end() - kMostRemembered);
    std::string text = kHeader;
    for (const auto& hash : next) text += hash + "\n";
    std::string reason;
    if (!platform::writeFileAtomically(file_, text, &reason)) {
        error = "cannot write " + file_.string() + ": " + reason;
        return std::nullopt;
    }
    // A file that was there before keeps its mode: this one is its owner's alone, whatever it was.
    std::error_code ignored;
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ignored);
    hashes_ = std::move(next);
    return secret;
}

std::size_t RememberedBrowsers::size() const {
    std::lock_guard lock(mutex_);
    return hashes_.size();
}

bool RememberedBrowsers::forgetAll(const fs::path& file, std::string& error) {
    std::error_code failure;
    // Removing a file that does not exist sets no error, so it counts as forgotten.
    fs::remove(file, failure);
    if (failure) {
        error = "cannot remove " + file.string() + ": " + failure.message();
        return false;
    }
    return true;
}

}  // namespace host::web
