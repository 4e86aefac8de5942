#include "model/store/DocumentLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

namespace model {
namespace {

// The byte of the document an open-file-description lock covers: far past any document's end,
// so that it never stands for a range anybody reads.
constexpr off_t kLockedByte = off_t{1} << 62;

bool tryLockFile(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// ---- the queue in front of the lock ---------------------------------------------------------
//
// A `flock` wakes every waiter when it is let go, and whoever runs first takes it: with many apps
// changing the document at once, one may wait behind a long run of later arrivals. So each
// taker first joins a queue kept in the lock file with open-file-description locks on bytes far
// past its end, which the kernel lets go when their holder closes the file or dies: the taker
// draws the next ticket (eight bytes after the change count, drawn under a lock of its own
// byte), holds its ticket's byte until it lets go of the document, and waits until the byte of
// the ticket before it is free. The `flock` then still keeps changes apart: a taker that gave
// up waiting leaves its place early, and the one after it then waits for the lock itself.

constexpr off_t kTicketOffset = sizeof(std::uint64_t);
constexpr off_t kTicketByte = off_t{1} << 40;
constexpr off_t kQueueStart = off_t{1} << 41;
constexpr std::uint64_t kQueuePlaces = std::uint64_t{1} << 40;

off_t queueByte(std::uint64_t ticket) { return kQueueStart + static_cast<off_t>(ticket % kQueuePlaces); }

int lockByteAt(int fd, off_t at, short type, int command) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    range.l_len = 1;
    return ::fcntl(fd, command, &range);
}

// The signal that ends a wait at its deadline: its handler does nothing, and it is installed
// without SA_RESTART, so a blocking lock returns EINTR.
void wakeUp(int) {}
int wakeUpSignal() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = wakeUp;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGRTMIN, &action, nullptr);
    });
    return SIGRTMIN;
}

// Waits until this open file holds the byte `at` (F_OFD_SETLKW), or `deadline` passes: a timer
// signals this thread every few milliseconds from the deadline on (again and again, so that a
// signal that came just before the wait began cannot leave it waiting). False when the deadline
// passed or the lock cannot be had (errno says which).
bool waitForByte(int fd, off_t at, std::chrono::steady_clock::time_point deadline) {
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = wakeUpSignal();
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return false;
    const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration(1));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    struct itimerspec when {};
    when.it_value.tv_sec = static_cast<time_t>(seconds.count());
    when.it_value.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
    when.it_interval.tv_nsec = 5'000'000;
    bool held = false;
    if (::timer_settime(timer, 0, &when, nullptr) == 0) {
        for (;;) {
            if (lockByteAt(fd, at, F_WRLCK, F_OFD_SETLKW) == 0) {
                held = true;
                break;
            }
            if (errno != EINTR || std::chrono::steady_clock::now() >= deadline) break;
        }
    }
    const int error = errno;
    ::timer_delete(timer);
    errno = held ? 0 : error;
    return held;
}

std::uint64_t readTicket(int fd) {
    std::uint64_t ticket = 0;
    return ::pread(fd, &ticket, sizeof ticket, kTicketOffset) == static_cast<ssize_t>(sizeof ticket) ? ticket : 0;
}

// Joins the queue of the lock file `fd` and waits for this taker's turn. False when the turn did
// not come by `deadline` (errno EINTR) or the queue cannot be kept here (any other errno): the
// taker then simply waits for the lock.
bool waitForTurn(int fd, std::chrono::steady_clock::time_point deadline, const std::function<void()>& whenNext) {
    if (!waitForByte(fd, kTicketByte, deadline)) return false;
    const std::uint64_t ticket = readTicket(fd);
    const std::uint64_t next = ticket + 1;
    const bool drawn = ::pwrite(fd, &next, sizeof next, kTicketOffset) == static_cast<ssize_t>(sizeof next) &&
                       lockByteAt(fd, queueByte(ticket), F_WRLCK, F_OFD_SETLK) == 0;
    lockByteAt(fd, kTicketByte, F_UNLCK, F_OFD_SETLK);
    if (!drawn) return false;
    // The ticket before is held until its taker lets go of the document (or gives up waiting).
    if (whenNext) {
        if (!waitForByte(fd, queueByte(ticket - 2), deadline)) return false;
        lockByteAt(fd, queueByte(ticket - 2), F_UNLCK, F_OFD_SETLK);
        whenNext();
    }
    if (!waitForByte(fd, queueByte(ticket - 1), deadline)) return false;
    lockByteAt(fd, queueByte(ticket - 1), F_UNLCK, F_OFD_SETLK);
    return true;
}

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
                                         std::optional<DocumentLock>& lock, const std::function<void()>& whenNext) {
    const std::filesystem::path lockFile = documentLockFile(document);
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        // Whether the turn came or not, the lock itself is what keeps changes apart.
        waitForTurn(fd, deadline, whenNext);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (const Attempts attempts = tryUntil([fd] { return tryLockFile(fd); }, std::max(left, std::chrono::milliseconds(0)));
            attempts != Attempts::locked) {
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
    if (descriptor_ < 0) return;
    // The document first, then the place in the queue (closing the file lets go of its bytes
    // before its `flock`): the next in the queue finds the lock free when it wakes.
    if (countsChanges_) ::flock(descriptor_, LOCK_UN);
    // Closing the last descriptor of the open file releases either kind of lock.
    ::close(descriptor_);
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
