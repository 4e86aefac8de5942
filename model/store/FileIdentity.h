#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace model {

// Which file a path names and which version of it: device, inode, size, modification time and
// status-change time. Any change of content through the file system changes the modification
// time, a replacement (rename over, delete and create) changes the inode, a change of
// permissions the status-change time, so an equal identity means the same content, equally
// readable, with one exception that `settledAt` guards against.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    // How far from its modification time the identity must be taken to be trusted alone: the
    // timestamp tick of the file's file system, with room to spare. Not part of equality.
    std::int64_t slackNanoseconds = 0;
    // When the identity was taken (CLOCK_REALTIME, just before the file was examined). Not
    // part of equality.
    struct timespec observedAt {};

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds &&
               changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds;
    }

    // From a stat of the file at `path` (its file system sets the slack); without a path, the
    // slack of the coarsest file system.
    static FileIdentity of(const struct stat& info);
    static FileIdentity of(const struct stat& info, const std::filesystem::path& path);
};

// The identity of the regular file at `path`, or nothing when it cannot be opened for reading
// or is not a regular file.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

// File systems stamp modification times from a coarse clock (a few milliseconds, whole seconds
// on some), so a file changed twice within one tick keeps its time. An identity taken while
// the modification time was that close to "now" may hide a later same-size write and is
// trusted only after the content has been compared. True when `identity` was taken at
// `takenAt` (CLOCK_REALTIME) far enough from its modification time.
bool settledAt(const FileIdentity& identity, const struct timespec& takenAt);
inline bool settled(const FileIdentity& identity) { return settledAt(identity, identity.observedAt); }

// CLOCK_REALTIME now, for settledAt.
struct timespec realTimeNow();

}  // namespace model
