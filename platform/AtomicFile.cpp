#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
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

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (target.filename().empty()) return fail("cannot write " + target.string() + ": no file name");
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) directory = ".";

    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;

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
    if (!stepAllowed(AtomicWriteStep::rename) ||
        ::rename(temporary.c_str(), target.c_str()) != 0) {
        return abandon("cannot replace");
    }
    // The new content is in place; a failed directory flush means it may not survive a power
    // loss, which the caller hears about as a failed write.
    if (!stepAllowed(AtomicWriteStep::syncDirectory) || !syncDirectory(directory)) {
        return fail(describe("cannot flush the directory of", target));
    }
    return true;
}

}  // namespace platform
