#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "platform/foundation/BackgroundThreads.h"
#include "platform/foundation/Console.h"

namespace platform {
namespace {

struct FaultHookState {
    std::mutex mutex;
    AtomicWriteFaultHook hook;
};

FaultHookState& faultHookState() {
    static FaultHookState state;
    return state;
}

// True when the step may run; a test hook can make it fail (reported as EIO).
bool stepAllowed(AtomicWriteStep step) {
    AtomicWriteFaultHook hook;
    {
        std::lock_guard lock(faultHookState().mutex);
        hook = faultHookState().hook;
    }
    if (hook && !hook(step)) {
        errno = EIO;
        return false;
    }
    return true;
}

std::string describe(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// A name no other writer picks: hidden, beside the target, unique per process and call.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
    static std::atomic<unsigned long> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                       "-" + std::to_string(counter.fetch_add(1)) + "-" +
                       std::to_string(random() & 0xffffff);
    return target.parent_path() / name;
}

// Removes the temporary files of this target that a writer killed mid-write left behind
// (their process is gone), so a crash costs disk space only until the next write. A file
// whose process still runs, or whose name does not parse, is left alone.
void removeAbandonedTemporaries(const std::filesystem::path& target, const std::filesystem::path& directory) {
    const std::string prefix = "." + target.filename().string() + ".tmp-";
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string rest = name.substr(prefix.size());
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        if (errno != 0 || end == rest.c_str() || *end != '-' || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove(entries->path(), ignored);
        }
    }
}

// Written in steps, each handed to the device as soon as it is written (sync_file_range starts
// the write-back and returns), so the device works while the rest is written and the flush
// that follows waits for less. Only a hint: the flush is what makes the content durable.
constexpr std::size_t kWriteStep = 8u << 20;

// Writes `bytes` from the start of a file just opened (over whatever it holds) and cuts it to
// their size.
bool writeAll(int fd, std::string_view bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + offset, std::min(bytes.size() - offset, kWriteStep));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        ::sync_file_range(fd, static_cast<off64_t>(offset), written, SYNC_FILE_RANGE_WRITE);
        offset += static_cast<std::size_t>(written);
    }
    return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

bool syncDirectory(const std::filesystem::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int result = ::fsync(fd);
    int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    // Some file systems cannot flush a directory; the rename itself has still happened.
    return result == 0 || savedErrno == EINVAL;
}

}  // namespace

AtomicWriteFaultHook setAtomicWriteFaultHook(AtomicWriteFaultHook hook) {
    std::lock_guard lock(faultHookState().mutex);
    AtomicWriteFaultHook previous = std::move(faultHookState().hook);
    faultHookState().hook = std::move(hook);
    return previous;
}

namespace {

enum class Publish { replace, replaceKeepingSpares, createNew };
enum class Outcome { written, taken, failed };

// The file a plain write to `target` would change: symbolic links followed to their end (a
// relative link is relative to its own folder). A link to nowhere gives the file it names.
bool followLinks(std::filesystem::path& target, std::string& reason) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        std::error_code error;
        std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            reason = "cannot read the link " + target.string() + ": " + error.message();
            return false;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    errno = ELOOP;
    reason = describe("cannot follow the links of", target);
    return false;
}

// Refuses what a plain write over an existing file would refuse: something that is not a
// regular file, or a file this process may not open for writing (its mode, its folder's
// access, a read-only mount). Opening for writing without truncating changes nothing.
bool plainWriteAllowed(const std::filesystem::path& target, std::string& reason) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) return true;  // a new file: the folder decides
    if (!S_ISREG(status.st_mode)) {
        reason = "cannot write " + target.string() + ": not a regular file";
        return false;
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = describe("cannot write", target);
        return false;
    }
    ::close(fd);
    return true;
}

// How many spares a folder keeps, whichever of its files they were made for: one that a reader
// of an older content may still hold open (the browse catalogue reads its values back from the
// file it was prepared from), and one more for the writes meanwhile. A spare is scratch: any
// file of the folder that is rewritten may take it.
constexpr int kSpares = 2;

std::filesystem::path sparePathFor(const std::filesystem::path& target, int index) {
    return target.parent_path() / ("." + target.filename().string() + ".spare-" + std::to_string(index));
}

// Whether `name` is a spare's: ".<file>.spare-<digit>".
bool isSpareName(const std::string& name) {
    constexpr std::string_view kMark = ".spare-";
    if (name.size() < 1 + 1 + kMark.size() + 1 || name.front() != '.') return false;
    const std::size_t mark = name.size() - kMark.size() - 1;
    return name.compare(mark, kMark.size(), kMark) == 0 && name.back() >= '0' && name.back() <= '9';
}

// The spares in `directory`: the ones made for `target` first, in order, then the others.
std::vector<std::filesystem::path> sparesIn(const std::filesystem::path& directory,
                                            const std::filesystem::path& target) {
    std::vector<std::filesystem::path> own;
    std::vector<std::filesystem::path> others;
    const std::string ownPrefix = "." + target.filename().string() + ".spare-";
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (!isSpareName(name)) continue;
        (name.starts_with(ownPrefix) ? own : others).push_back(entries->path());
    }
    std::sort(own.begin(), own.end());
    std::sort(others.begin(), others.end());
    own.insert(own.end(), others.begin(), others.end());
    return own;
}

// Opens and locks `spare` for this writer alone (an exclusive lock: another writer, or a reader
// that holds the file, has a lock on it); made when `create` and it is not there yet. -1 when it
// is held or is not a plain file of its own.
int lockSpare(const std::filesystem::path& spare, bool create) {
    // O_NOFOLLOW: a link of that name is left alone, never written through.
    const int fd = ::open(spare.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat opened {};
    struct stat named {};
    // Checked once locked: another writer may have exchanged this file into place since it was
    // opened, and it is then that writer's target. A file with a second name would be changed
    // under that name too.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        opened.st_nlink == 1 && ::stat(spare.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        return fd;
    }
    ::close(fd);
    return -1;
}

// A spare beside `target` that no one holds, opened and locked for this writer alone: one the
// folder has (the target's own first), else a new one while the folder has fewer than kSpares.
// -1 when every spare is held.
int takeFreeSpare(const std::filesystem::path& target, std::filesystem::path& spare) {
    const std::vector<std::filesystem::path> existing = sparesIn(target.parent_path(), target);
    for (const std::filesystem::path& candidate : existing) {
        if (const int fd = lockSpare(candidate, false); fd >= 0) {
            spare = candidate;
            return fd;
        }
    }
    for (int index = 0; static_cast<int>(existing.size()) < kSpares && index < kSpares; ++index) {
        spare = sparePathFor(target, index);
        if (std::find(existing.begin(), existing.end(), spare) != existing.end()) continue;
        if (const int fd = lockSpare(spare, true); fd >= 0) return fd;
    }
    return -1;
}

// Puts the spare in the target's place and the target's old content in the spare's, in one
// step. A file system that cannot exchange two names moves the spare over the target instead:
// the old content goes, as in a plain replace.
bool exchangeIntoPlace(const std::filesystem::path& spare, const std::filesystem::path& target) {
    if (::renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return ::rename(spare.c_str(), target.c_str()) == 0;
}

// A folder that lets no new name be made or moved in it (its mode, an immutable folder), where
// the file itself may still be written.
bool folderRefusesNames(int reason) { return reason == EACCES || reason == EPERM; }

// Writes `bytes` over the file itself: flushed before it returns, but a crash meanwhile leaves
// it part old, part new. The room is reserved first, so that a full disk refuses the write
// before any byte changes. A reader that holds the file (holdForReading) is waited for when it
// is the console's (its lines are written, then it lets go); one that still holds it after is
// written under: such readers check the file's identity after each read, and a write in place
// changes it.
Outcome writeInPlace(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = describe(what, target);
        return Outcome::failed;
    };
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return fail("cannot write");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        flushConsole();
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    auto abandon = [&](const char* what) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail(what);
    };
    if (!bytes.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return abandon("cannot make room to write");
    }
    if (!stepAllowed(AtomicWriteStep::write) || !writeAll(fd, bytes)) return abandon("cannot write");
    if (!stepAllowed(AtomicWriteStep::syncFile) || ::fsync(fd) != 0) return abandon("cannot flush");
    if (::close(fd) != 0) return fail("cannot close");
    return Outcome::written;
}

Outcome writeBeside(std::filesystem::path target, std::string_view bytes, Publish publish,
                    std::string* error, std::string* notFlushed, bool* wroteInPlace = nullptr) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return Outcome::failed;
    };
    if (target.filename().empty()) return fail("cannot write " + target.string() + ": no file name");
    if (publish != Publish::createNew) {
        // A link is written through: its target gets the new content, the link stays a link.
        std::string reason;
        if (!followLinks(target, reason) || !plainWriteAllowed(target, reason)) return fail(reason);
    }
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) directory = ".";

    struct stat existing {};
    const bool targetExists = publish != Publish::createNew && ::stat(target.c_str(), &existing) == 0;

    removeAbandonedTemporaries(target, directory);
    // A spare being made ahead is taken as far as it got, rather than a second one made.
    if (publish == Publish::replaceKeepingSpares) stopPreparingSpares();
    if (!stepAllowed(AtomicWriteStep::createTemporary)) {
        return fail(describe("cannot create a temporary file beside", target));
    }
    // The file the new content is written to: a spare, or a new temporary file. Either is
    // removed when this write fails: after a failed flush its pages may be lost whatever a
    // later flush says, so no later write may build on it.
    std::filesystem::path temporary;
    int fd = -1;
    bool spare = false;
    if (publish == Publish::replaceKeepingSpares && targetExists) {
        fd = takeFreeSpare(target, temporary);
        spare = fd >= 0;
    }
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryPathFor(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0 && wroteInPlace && targetExists && folderRefusesNames(errno)) {
        *wroteInPlace = true;
        return writeInPlace(target, bytes, error);
    }
    if (fd < 0) return fail(describe("cannot create a temporary file beside", target));

    auto abandon = [&](const char* what) {
        std::string reason = describe(what, target);
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return fail(std::move(reason));
    };

    if (targetExists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        return abandon("cannot copy the permissions of");
    }
    if (!stepAllowed(AtomicWriteStep::write) || !writeAll(fd, bytes)) {
        return abandon("cannot write");
    }
    if (!stepAllowed(AtomicWriteStep::syncFile) || ::fsync(fd) != 0) {
        return abandon("cannot flush");
    }
    if (spare) {
        // Exchanged while still locked, so that no other writer takes the spare meanwhile; once
        // in place it is the target, which no writer writes over.
        if (!stepAllowed(AtomicWriteStep::rename) || !exchangeIntoPlace(temporary, target)) {
            // A spare made before the folder refused new names is written, but cannot be
            // exchanged: the target is written in place instead.
            if (wroteInPlace && folderRefusesNames(errno)) {
                ::close(fd);
                fd = -1;
                *wroteInPlace = true;
                return writeInPlace(target, bytes, error);
            }
            return abandon("cannot replace");
        }
        ::close(fd);
        fd = -1;
        // The old content is a spare now, in a file the target's owner may have made readable
        // to others: a copy nobody sees is its owner's alone. (A file with a second name is
        // left as it is: that name is someone's.)
        struct stat old {};
        if (::lstat(temporary.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1) {
            ::chmod(temporary.c_str(), 0600);
        }
    } else {
        int closeResult = ::close(fd);
        fd = -1;
        if (closeResult != 0) return abandon("cannot close the new content of");
        if (publish != Publish::createNew) {
            if (!stepAllowed(AtomicWriteStep::rename) || ::rename(temporary.c_str(), target.c_str()) != 0) {
                if (wroteInPlace && folderRefusesNames(errno)) {
                    ::unlink(temporary.c_str());
                    *wroteInPlace = true;
                    return writeInPlace(target, bytes, error);
                }
                return abandon("cannot replace");
            }
        } else {
            // link() puts the file in place only if the name is free, in one step.
            if (!stepAllowed(AtomicWriteStep::rename) || ::link(temporary.c_str(), target.c_str()) != 0) {
                if (errno == EEXIST) {
                    ::unlink(temporary.c_str());
                    return Outcome::taken;
                }
                return abandon("cannot create");
            }
            ::unlink(temporary.c_str());
        }
    }
    // The new content is in place and is what the file holds from now on; a failed directory
    // flush only means it may not survive a power cut.
    if (!stepAllowed(AtomicWriteStep::syncDirectory) || !syncDirectory(directory)) {
        if (notFlushed) *notFlushed = describe("cannot flush the directory of", target);
    }
    return Outcome::written;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error, std::string* notFlushed) {
    return writeBeside(target, bytes, Publish::replace, error, notFlushed) == Outcome::written;
}

bool rewriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string* error, std::string* notFlushed) {
    return writeBeside(target, bytes, Publish::replaceKeepingSpares, error, notFlushed) == Outcome::written;
}

bool rewriteFileAtomicallyOrInPlace(const std::filesystem::path& target, std::string_view bytes,
                                    bool& wroteInPlace, std::string* error, std::string* notFlushed) {
    bool inPlace = false;
    const bool wrote =
        writeBeside(target, bytes, Publish::replaceKeepingSpares, error, notFlushed, &inPlace) == Outcome::written;
    wroteInPlace = wrote && inPlace;
    return wrote;
}

void removeSpares(const std::filesystem::path& directory) {
    stopPreparingSpares();
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    std::vector<std::filesystem::path> spares;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (isSpareName(entries->path().filename().string())) spares.push_back(entries->path());
    }
    for (const std::filesystem::path& spare : spares) {
        const int fd = ::open(spare.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // A shared lock is had unless a writer holds the spare: a reader's hold keeps its own open
        // file readable, and only the name goes.
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) ::unlink(spare.c_str());
        ::close(fd);
    }
}

namespace {

struct SparePreparation {
    std::mutex mutex;
    std::shared_ptr<std::atomic<bool>> stop;
    std::future<void> done;
};

SparePreparation& sparePreparation() {
    static SparePreparation* state = new SparePreparation;  // used by background threads until they are joined
    return *state;
}

// Copies the target's bytes into a new spare, in steps, until done or told to stop. The bytes
// only have to be there: the rewrite writes over them and flushes.
void fillSpare(const std::filesystem::path& target, const std::atomic<bool>& stop) {
    // The lowest priority there is: the spare is made while the cores would otherwise be idle.
    sched_param lowest{};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &lowest);
    const std::vector<std::filesystem::path> existing = sparesIn(target.parent_path(), target);
    if (existing.size() >= kSpares) return;
    std::filesystem::path name;
    for (int index = 0; index < kSpares && name.empty(); ++index) {
        name = sparePathFor(target, index);
        if (std::find(existing.begin(), existing.end(), name) != existing.end()) name.clear();
    }
    const int source = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return;
    struct stat info {};
    const int spare = ::fstat(source, &info) == 0 && S_ISREG(info.st_mode) ? lockSpare(name, true) : -1;
    if (spare >= 0) {
        loff_t from = 0;
        loff_t to = 0;
        while (to < info.st_size && !stop.load()) {
            const ssize_t copied = ::copy_file_range(source, &from, spare, &to,
                                                     std::min<std::size_t>(kWriteStep, info.st_size - to), 0);
            if (copied < 0 && errno == EINTR) continue;
            if (copied <= 0) break;
        }
        ::close(spare);
    }
    ::close(source);
}

}  // namespace

void prepareSpareAhead(const std::filesystem::path& target) {
    SparePreparation& state = sparePreparation();
    std::lock_guard lock(state.mutex);
    if (state.done.valid() && state.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    state.stop = std::make_shared<std::atomic<bool>>(false);
    try {
        state.done = startBackgroundWork([target, stop = state.stop] { fillSpare(target, *stop); });
    } catch (const std::system_error&) {
        state.stop.reset();  // no thread to be had: the first rewrite makes its spare itself
    }
}

void stopPreparingSpares() {
    SparePreparation& state = sparePreparation();
    std::lock_guard lock(state.mutex);
    if (!state.done.valid()) return;
    state.stop->store(true);
    state.done.wait();
    state.done = {};
    state.stop.reset();
}

bool holdForReading(int descriptor) {
    // Where files cannot be locked at all, no writer can take a spare either: the file is safe.
    return ::flock(descriptor, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

int openHeldForReading(const std::filesystem::path& path, int flags) {
    // Writers lock a file only while they write it or exchange it into place, and let go at
    // once after, so each round here ends soon; the bound only keeps a pathological folder (a
    // name exchanged without end) from holding a reader for ever.
    constexpr int kRounds = 64;
    constexpr int kWaitSteps = 2000;  // of 1 ms each
    for (int round = 0;; ++round) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
        if (fd < 0 || holdForReading(fd) || round == kRounds) return fd;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            // Still the file of that name: its writer is putting it in place. Once it lets go the
            // file is whole, unless the write was abandoned and the file unlinked. Waited for a
            // while in small steps, never for ever: another program may hold a lock on it and
            // never let go, and the file is then read as it is.
            for (int step = 0; step < kWaitSteps; ++step) {
                if (holdForReading(fd)) {
                    if (::fstat(fd, &opened) == 0 && opened.st_nlink > 0) return fd;
                    break;
                }
                const struct timespec pause {0, 1'000'000};
                ::nanosleep(&pause, nullptr);
            }
            if (opened.st_nlink > 0) return fd;
        }
        ::close(fd);
    }
}

AtomicCreateResult createFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                        std::string* error) {
    switch (writeBeside(target, bytes, Publish::createNew, error, nullptr)) {
        case Outcome::written: return AtomicCreateResult::created;
        case Outcome::taken: return AtomicCreateResult::taken;
        case Outcome::failed: break;
    }
    return AtomicCreateResult::failed;
}

}  // namespace platform
