#include "model/store/FileIdentity.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <unistd.h>

#include <algorithm>
#include <sys/vfs.h>
#include <time.h>

namespace model {
namespace {

// Longer than any timestamp tick of a file system (FAT's two seconds included).
constexpr std::int64_t kUnknownSlackNanoseconds = 2'500'000'000;
// File systems that stamp times from the kernel's clock tick (at most 10 ms), with room to spare.
constexpr std::int64_t kTickSlackNanoseconds = 50'000'000;

bool stampsEveryTick(const std::filesystem::path& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

std::int64_t nanoseconds(std::int64_t seconds, std::int64_t fraction) {
    return seconds * 1'000'000'000 + fraction;
}

}  // namespace

FileIdentity FileIdentity::of(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                        static_cast<std::int64_t>(info.st_ctim.tv_sec),
                        static_cast<std::int64_t>(info.st_ctim.tv_nsec), kUnknownSlackNanoseconds, {}};
}

FileIdentity FileIdentity::of(const struct stat& info, const std::filesystem::path& path) {
    FileIdentity identity = of(info);
    identity.slackNanoseconds = stampsEveryTick(path) ? kTickSlackNanoseconds : kUnknownSlackNanoseconds;
    return identity;
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    const struct timespec observedAt = realTimeNow();
    // Opened, not only examined: a file that can no longer be read must be read (and fail).
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    const bool examined = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!examined || !S_ISREG(info.st_mode)) return std::nullopt;
    FileIdentity identity = FileIdentity::of(info, path);
    identity.observedAt = observedAt;
    return identity;
}

bool settledAt(const FileIdentity& identity, const struct timespec& takenAt) {
    // The status-change time moves with every change the modification time does, and more.
    const std::int64_t modified =
        std::max(nanoseconds(identity.modifiedSeconds, identity.modifiedNanoseconds),
                 nanoseconds(identity.changedSeconds, identity.changedNanoseconds));
    const std::int64_t taken = nanoseconds(takenAt.tv_sec, takenAt.tv_nsec);
    return taken - modified > identity.slackNanoseconds;
}

struct timespec realTimeNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

}  // namespace model
