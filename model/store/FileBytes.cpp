/*
 * Reads a regular file whole into a reusable buffer, compares a file with a text in memory chunk
 * by chunk, and flushes a file to the device. The whole-file readers share one loop, which takes
 * the size from the open descriptor and reports a failure through the result's error. The settled
 * reader puts that loop between two checks of the file's identity.
 */
#include "model/store/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/foundation/AtomicFile.h"
#include "platform/system/HugePages.h"

namespace model {
namespace {

void fail(FileBytes& into, const std::filesystem::path& path, const std::string& reason) {
    // A read that fails halfway leaves no partial text behind. The identity may already be filled
    // in by then, so only the error tells that the read failed.
    into.bytes.clear();
    into.error = "The file \"" + path.filename().string() + "\" couldn't be opened: " + reason;
}

struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
};

void readInto(const std::filesystem::path& path, std::uint64_t maxBytes, FileBytes& result, bool roomToGrow) {
    result.error.clear();
    // Taken before the open, so the time noted beside the identity comes from before the fstat it
    // belongs to.
    const struct timespec observedAt = realTimeNow();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
    // Held while it is read, so that a later save does not write over it should it become a
    // spare meanwhile.
    int fd = platform::openHeldForReading(path, O_NONBLOCK);
    if (fd < 0) return fail(result, path, std::strerror(errno));
    Closer closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(result, path, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return fail(result, path, "it is a directory");
    if (!S_ISREG(info.st_mode)) return fail(result, path, "it is not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        return fail(result, path, "it is " + std::to_string(size) + " bytes, more than the limit of " +
                                 std::to_string(maxBytes));
    }

    result.identity = FileIdentity::of(info, path);
    result.identity.observedAt = observedAt;
    // Room never written takes no memory.
    result.bytes.reserve(size + kReadSlackBytes + (roomToGrow ? size / 8 : 0));
    // Comes after reserve, which may move the buffer, and before resize, whose zeros are the first
    // thing to touch a fresh buffer's pages.
    platform::preferHugePages(result.bytes.data(), result.bytes.capacity());
    result.bytes.resize(size);
    std::size_t filled = 0;
    bool probed = false;
    // A file of 100 bytes that stays so takes one read and one probe that finds nothing. If it
    // grows to 5100 meanwhile, the probe appends 4096 bytes, the buffer is stretched by 65536, the
    // next read brings the last 904 and the one after it finds the end.
    while (true) {
        if (filled == result.bytes.size() && !probed) {
            // The usual end: the file is as large as fstat said. One small read tells, where
            // growing the string would copy the whole buffer into a fresh one twice its size.
            probed = true;
            char probe[4096];
            ssize_t extra = ::read(fd, probe, sizeof probe);
            if (extra < 0 && errno == EINTR) {
                // An interrupted probe has told nothing about the end, so it may run again.
                probed = false;
                continue;
            }
            if (extra < 0) return fail(result, path, std::strerror(errno));
            if (extra == 0) break;
            if (filled + static_cast<std::size_t>(extra) > maxBytes) {
                return fail(result, path, "it grew past the limit while being read");
            }
            result.bytes.append(probe, static_cast<std::size_t>(extra));
            filled += static_cast<std::size_t>(extra);
            continue;
        }
        if (filled == result.bytes.size()) {
            // The file may have grown since fstat; read on in steps, within the limit.
            if (result.bytes.size() >= maxBytes) {
                char probe;
                ssize_t extra = ::read(fd, &probe, 1);
                if (extra > 0) return fail(result, path, "it grew past the limit while being read");
                break;
            }
            result.bytes.resize(std::min<std::uint64_t>(maxBytes, result.bytes.size() + 65536));
        }
        ssize_t got = ::read(fd, result.bytes.data() + filled, result.bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(result, path, std::strerror(errno));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    // Cuts off the zeros past the last byte read, left when the file shrank after fstat or the
    // last stretch was not filled.
    result.bytes.resize(filled);
    // Growth during the read may have used up the slack reserved at the start.
    if (result.bytes.capacity() < filled + kReadSlackBytes) result.bytes.reserve(filled + kReadSlackBytes);
}

}  // namespace

FileBytes readWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    FileBytes result;
    readWholeFile(path, maxBytes, result);
    return result;
}

// The extra room is an eighth of the size fstat gave, on top of the slack: 10 MB for a file of 80
// MB.
FileBytes readWholeFileWithRoomToGrow(const std::filesystem::path& path, std::uint64_t maxBytes) {
    FileBytes result;
    readInto(path, maxBytes, result, true);
    return result;
}

// The first check spares reading a recent file at all. The second uses the identity taken from the
// descriptor that was read, since the path may have come to name another file in between.
std::optional<FileBytes> readSettledFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    const std::optional<FileIdentity> found = identityOf(path);
    if (!found || !settled(*found)) return std::nullopt;
    FileBytes file = readWholeFile(path, maxBytes);
    if (!file.ok() || !settled(file.identity)) return std::nullopt;
    return file;
}

void readWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes, FileBytes& result) {
    readInto(path, maxBytes, result, false);
}


bool fileHolds(const std::filesystem::path& path, const FileIdentity& identity, std::string_view bytes) {
    return fileHolds(path, identity, bytes, 0);
}

bool fileHolds(const std::filesystem::path& path, const FileIdentity& identity, std::string_view bytes,
               std::size_t trailingSpace) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    Closer closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !(FileIdentity::of(info) == identity)) return false;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // The first test also keeps the subtraction from wrapping below zero. With a text of 10 bytes
    // and 4 allowed after it, sizes 10 to 14 pass.
    if (size < bytes.size() || size - bytes.size() > trailingSpace) return false;
    char chunk[1 << 16];
    std::size_t compared = 0;
    while (true) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The end must come exactly at the size fstat gave: a file cut short meanwhile does not
        // match.
        if (got == 0) return compared >= bytes.size() && compared == size;
        const auto count = static_cast<std::size_t>(got);
        // The inner min keeps the difference at zero once the text is used up. For a text of 70000
        // bytes in a file of 70002, a full first chunk is all text; of the 4466 bytes left, 4464
        // are compared and 2 must be white space.
        const std::size_t ofText = std::min(count, bytes.size() - std::min(compared, bytes.size()));
        if (ofText > 0 && std::memcmp(chunk, bytes.data() + compared, ofText) != 0) return false;
        for (std::size_t i = ofText; i < count; ++i) {
            const char c = chunk[i];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
        }
        compared += count;
        if (compared > size) return false;  // grew while being read
    }
}

// A read-only descriptor is enough, as fsync covers the file's data whoever wrote it. The folder
// entry that names the file is not flushed here.
bool flushToDevice(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    Closer closer{fd};
    return ::fsync(fd) == 0;
}

}  // namespace model
