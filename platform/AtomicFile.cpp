#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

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

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    std::size_t offset = 0;
    while (left > 0) {
        ssize_t written = ::write(fd, data, std::min(left, kWriteStep));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        ::sync_file_range(fd, static_cast<off64_t>(offset), written, SYNC_FILE_RANGE_WRITE);
        data += written;
        offset += static_cast<std::size_t>(written);
        left -= static_cast<std::size_t>(written);
    }
    return true;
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

enum class Publish { replace, createNew };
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

Outcome writeBeside(std::filesystem::path target, std::string_view bytes, Publish publish,
                    std::string* error, std::string* notFlushed) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return Outcome::failed;
    };
    if (target.filename().empty()) return fail("cannot write " + target.string() + ": no file name");
    if (publish == Publish::replace) {
        // A link is written through: its target gets the new content, the link stays a link.
        std::string reason;
        if (!followLinks(target, reason) || !plainWriteAllowed(target, reason)) return fail(reason);
    }
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) directory = ".";

    struct stat existing {};
    const bool targetExists = publish == Publish::replace && ::stat(target.c_str(), &existing) == 0;

    removeAbandonedTemporaries(target, directory);
    std::filesystem::path temporary;
    int fd = -1;
    if (!stepAllowed(AtomicWriteStep::createTemporary)) {
        return fail(describe("cannot create a temporary file beside", target));
    }
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryPathFor(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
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
    int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0) return abandon("cannot close the new content of");
    if (publish == Publish::replace) {
        if (!stepAllowed(AtomicWriteStep::rename) ||
            ::rename(temporary.c_str(), target.c_str()) != 0) {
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
