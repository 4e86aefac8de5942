/*
 * Keeps a bundle to one running app through an flock on its folder, and leaves a note there with
 * the holder's address. take() either hands out a BundleLock or says why not, reading the note
 * when the folder is already locked. The lock lasts as long as the open descriptor in folder_,
 * which has one owner at a time and passes on by moving.
 */
#include "host/web/BundleLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace host::web {
namespace {

// What the holder wrote in its note: one line, the address.
std::string readNote(int folder) {
    // O_NOFOLLOW refuses a symbolic link in the note's place, and O_NONBLOCK keeps the open from
    // hanging if a named pipe has that name.
    const int note = ::openat(folder, kRunningNote, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (note < 0) return {};
    std::string text;
    char chunk[512];
    for (ssize_t got; text.size() < 4096 && (got = ::read(note, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    ::close(note);
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

}  // namespace

BundleLock::Outcome BundleLock::take(const std::filesystem::path& bundle, std::optional<BundleLock>& lock,
                                     std::string& detail) {
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and could keep the folder locked after this app has ended.
    const int folder = ::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        detail = "cannot open " + bundle.string() + ": " + std::strerror(errno);
        return Outcome::failed;
    }
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because the calls that follow may overwrite errno.
        const int reason = errno;
        if (reason == EWOULDBLOCK) {
            detail = readNote(folder);
            ::close(folder);
            return Outcome::heldByAnother;
        }
        ::close(folder);
        // A file system without locks cannot keep two apps apart: the app runs as it always has.
        if (reason == ENOLCK || reason == EOPNOTSUPP || reason == EINVAL) {
            // With -1 the object holds no lock, and recordAddress() and release() do nothing.
            lock.emplace(BundleLock(-1));
            return Outcome::taken;
        }
        detail = "cannot lock " + bundle.string() + ": " + std::strerror(reason);
        return Outcome::failed;
    }
    // The constructor is private, so emplace cannot call it; the object is built here and moved
    // in, which leaves the temporary with -1 and nothing to close.
    lock.emplace(BundleLock(folder));
    return Outcome::taken;
}

BundleLock::BundleLock(BundleLock&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), noted_(std::exchange(other.noted_, false)) {}

BundleLock& BundleLock::operator=(BundleLock&& other) noexcept {
    if (this != &other) {
        // Lets go of the lock held so far, which would otherwise leak with its descriptor. The
        // self-assignment test keeps this from dropping the very lock being moved.
        release();
        folder_ = std::exchange(other.folder_, -1);
        noted_ = std::exchange(other.noted_, false);
    }
    return *this;
}

BundleLock::~BundleLock() { release(); }

void BundleLock::release() {
    // Makes a second call, or one on a moved-from object, harmless. Below, the note goes before
    // the descriptor is closed: once unlocked, the folder could already hold the next app's note.
    if (folder_ < 0) return;
    // Through the folder's descriptor: the folder may have been moved since it was locked.
    if (noted_) ::unlinkat(folder_, kRunningNote, 0);
    ::close(folder_);
    folder_ = -1;
    noted_ = false;
}

void BundleLock::recordAddress(const std::string& address) {
    if (folder_ < 0) return;
    const int note = ::openat(folder_, kRunningNote, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (note < 0) return;
    const std::string line = address + "\n";
    // Set before writing, so that a note left incomplete by a failed write is removed on release
    // too.
    noted_ = true;
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t wrote = ::write(note, line.data() + at, line.size() - at);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        at += static_cast<std::size_t>(wrote);
    }
    ::close(note);
}

std::string alreadyRunningLine(const std::filesystem::path& bundle, const std::string& address) {
    std::string line = "Lendrobe is already running on this bundle (" + bundle.string() + ")";
    return line + (address.empty() ? ", and it has not told its address yet." : ", at " + address);
}

}  // namespace host::web
