#include "model/store/DocumentLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <thread>
#include <utility>

namespace model {
namespace {

// The byte of the document an open-file-description lock covers: far past any document's end,
// so that it never stands for a range anybody reads.
constexpr off_t kLockedByte = off_t{1} << 62;

bool tryLockFile(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool tryLockByte(int fd) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kLockedByte;
    range.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Whether a failed attempt failed because somebody else holds the lock (F_OFD_SETLK may say
// EACCES for that).
bool heldElsewhere(int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EACCES || error == EINTR; }

enum class Attempts { locked, busy, failed };

// Tries until `wait` has passed: first at once, then after pauses that grow to a few
// milliseconds (a change takes about that long at small sizes, and far longer at large ones).
template <typename Try>
Attempts tryUntil(Try attempt, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (attempt()) return Attempts::locked;
        if (!heldElsewhere(errno)) return Attempts::failed;
        if (std::chrono::steady_clock::now() >= deadline) return Attempts::busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(4000));
    }
}

DocumentLock::Outcome outcomeOf(Attempts attempts) {
    return attempts == Attempts::busy ? DocumentLock::Outcome::busy : DocumentLock::Outcome::impossible;
}

std::uint64_t readCount(int fd) {
    std::uint64_t count = 0;
    return ::pread(fd, &count, sizeof count, 0) == static_cast<ssize_t>(sizeof count) ? count : 0;
}

}  // namespace

std::filesystem::path documentLockFile(const std::filesystem::path& document) {
    std::error_code error;
    // Beside the file a link leads to: every bundle that links the one document shares its lock.
    std::filesystem::path real = std::filesystem::weakly_canonical(document, error);
    if (error) real = document;
    return real.parent_path() / ("." + real.filename().string() + ".lock");
}

DocumentLock::Outcome DocumentLock::take(const std::filesystem::path& document, std::chrono::milliseconds wait,
                                         std::optional<DocumentLock>& lock) {
    const std::filesystem::path lockFile = documentLockFile(document);
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (const Attempts attempts = tryUntil([fd] { return tryLockFile(fd); }, wait); attempts != Attempts::locked) {
            ::close(fd);
            return outcomeOf(attempts);
        }
        lock.emplace(DocumentLock(fd, true));
        return Outcome::held;
    }
    // No lock file can be made here: the folder refuses new files, and its saves write the
    // document in place, which keeps its inode.
    fd = ::open(document.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Outcome::impossible;
    if (const Attempts attempts = tryUntil([fd] { return tryLockByte(fd); }, wait); attempts != Attempts::locked) {
        ::close(fd);
        return outcomeOf(attempts);
    }
    lock.emplace(DocumentLock(fd, false));
    return Outcome::held;
}

DocumentLock::DocumentLock(DocumentLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), countsChanges_(other.countsChanges_) {}

DocumentLock::~DocumentLock() {
    // Closing the last descriptor of the open file releases either kind of lock.
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::uint64_t DocumentLock::changesCounted() const { return countsChanges_ ? readCount(descriptor_) : 0; }

void DocumentLock::countChange() {
    if (!countsChanges_) return;
    const std::uint64_t next = readCount(descriptor_) + 1;
    // Eight bytes at the start of a file are written whole or not at all; a count that could not
    // be written leaves the others to tell the change by the document's identity.
    (void)!::pwrite(descriptor_, &next, sizeof next, 0);
}

std::optional<std::uint64_t> documentChangesCounted(const std::filesystem::path& document) {
    const int fd = ::open(documentLockFile(document).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const std::uint64_t count = readCount(fd);
    ::close(fd);
    return count;
}

}  // namespace model
