#pragma once

// The browsers that opened this bundle's printed address (with its launch token), remembered
// so that the app on a home screen, a bookmark or a reopened tab reaches a later launch of the
// same bundle without a new token.
//
// Decisions:
// - Each browser gets its own secret: 32 bytes from the kernel's generator as 64 hex digits,
//   sent once as a cookie (HttpOnly, SameSite=Strict, for the one host name it was set on, a
//   year long: RequestGuard::rememberedCookie). The bundle keeps only the SHA-256 of each secret, one a line, in a
//   0600 file: whoever reads the file cannot make a cookie from it. A fast hash is enough: the
//   secrets are 256 random bits, there is no word list to try.
// - Secrets are compared by their hashes in time that does not depend on where they differ.
// - At most kMostRemembered browsers; a new one pushes the oldest out.
// - Nothing here is ever printed or logged; errors name the file, never a secret.
// - Thread-safe: every HTTP worker checks cookies.

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::web {

inline constexpr const char* kRememberedBrowsersFile = ".lendrobe-remembered-browsers";

// SHA-256 of `bytes`, as 64 lowercase hex digits.
std::string sha256Hex(std::string_view bytes);

class RememberedBrowsers {
public:
    static constexpr std::size_t kMostRemembered = 32;

    // The list kept in `file` (read by load()).
    explicit RememberedBrowsers(std::filesystem::path file);

    // Reads the file. A missing file is an empty list. False with a reason when it cannot be
    // read (the list is then empty); lines that are not a hash are dropped.
    bool load(std::string& error);
    // True when `secret` is one this bundle gave out and still remembers.
    bool recognises(std::string_view secret) const;
    // A new secret for a browser; its hash is in the file before the secret is handed out.
    // Nothing, with a reason, when the file cannot be written.
    std::optional<std::string> remember(std::string& error);
    std::size_t size() const;

    // Forgets every browser of a bundle: the file goes. True when it is gone (or never was).
    static bool forgetAll(const std::filesystem::path& file, std::string& error);

private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::vector<std::string> hashes_;  // oldest first
};

}  // namespace host::web
