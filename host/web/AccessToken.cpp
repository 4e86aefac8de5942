/*
 * Makes the random token and the session host name, recognises and keeps that name, and compares
 * secrets. Both random texts come from kernelRandomHex, and a kept name is used again only if
 * isSessionHostName accepts it, so a damaged file leads to a fresh name.
 */
#include "host/web/AccessToken.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/foundation/AtomicFile.h"

namespace host::web {
namespace {

// `count` bytes from the kernel, written as hex. Not std::random_device: it may draw on the
// CPU's own generator instead of the kernel's pool.
std::string kernelRandomHex(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from `filled` until the buffer is full.
        const ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw std::runtime_error(std::string("the kernel gave no random bytes: ") + std::strerror(errno));
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (unsigned char byte : bytes) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

}  // namespace

std::string makeAccessToken() { return kernelRandomHex(32); }

std::string makeSessionHostName() { return "lendrobe-" + kernelRandomHex(16) + ".localhost"; }

bool isSessionHostName(std::string_view name) {
    static constexpr std::string_view kPrefix = "lendrobe-";
    static constexpr std::string_view kSuffix = ".localhost";
    // The length is 9 + 32 + 10 = 51. Checking it first keeps the substr calls below within the
    // text and the subtraction from wrapping around.
    if (name.size() != kPrefix.size() + 32 + kSuffix.size()) return false;
    if (name.substr(0, kPrefix.size()) != kPrefix || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
    for (char c : name.substr(kPrefix.size(), 32)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string keptSessionHostName(const std::filesystem::path& file, std::string& warning) {
    {
        std::ifstream in(file);
        std::string kept;
        // getline has dropped the line break, so the name matches without it. The enclosing block
        // closes the file before it is written again below.
        if (in && std::getline(in, kept) && isSessionHostName(kept)) return kept;
    }
    std::string name = makeSessionHostName();
    std::string reason;
    if (!platform::writeFileAtomically(file, name + "\n", &reason)) {
        warning = "cannot keep the session's host name in " + file.string() + " (" + reason +
                  "): an app added to a home screen will not reach the next launch";
    }
    return name;
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Differences are gathered rather than returned at once: a bit that is set stays set, and
        // the loop runs to the end wherever the texts first differ.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace host::web
