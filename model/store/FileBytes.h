#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/store/FileIdentity.h"

namespace model {

// The largest user document the app and its tools read (the shipped one is a few kilobytes).
inline constexpr std::uint64_t kMaxDocumentBytes = 512ull << 20;
// The largest photo file the image store reads.
inline constexpr std::uint64_t kMaxImageFileBytes = 256ull << 20;

// Spare capacity left after a file's bytes, so a JSON reader that reads a little past the end
// of its input (platform::kJsonPadding bytes) can read them in place instead of copying them.
inline constexpr std::size_t kReadSlackBytes = 64;

struct FileBytes {
    std::string bytes;  // with at least kReadSlackBytes of spare capacity
    std::string error;  // empty on success: one line naming the file and the reason
    FileIdentity identity;  // of the file as opened, taken before its bytes were read

    bool ok() const { return error.empty(); }
    // Gives the buffer back to the heap. (Assigning an empty string, or an empty FileBytes,
    // would not: a string that is given a short one keeps its own buffer.)
    void releaseBuffer() { std::string().swap(bytes); }
};

// The whole content of a regular file of at most `maxBytes` bytes. Directories, devices and
// pipes are refused without blocking; a larger file is refused before it is read.
FileBytes readWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// The same into `into`, whose buffer is kept and reused: a large buffer that is already in
// memory costs no page faults, a fresh one costs one per page.
void readWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes, FileBytes& into);

// The same, with room after the bytes for them to grow by an eighth in place: for a reader that
// keeps them as a text it edits (room never written takes no memory).
FileBytes readWholeFileWithRoomToGrow(const std::filesystem::path& path, std::uint64_t maxBytes);

// The same, only for a file whose modification time was already too old, before and after the
// read, to hide a later write of the same size (model::settled). Nothing otherwise, and a file
// that is too recent is not read at all: work done ahead leaves such a file to its later reader.
std::optional<FileBytes> readSettledFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// Whether the file at `path` is still `identity` and holds exactly `bytes`, compared in small
// steps (no buffer of the file's size).
bool fileHolds(const std::filesystem::path& path, const FileIdentity& identity, std::string_view bytes);
// The same, allowing up to `trailingSpace` bytes of JSON white space (space, tab, line feed,
// carriage return) after `bytes`: a JSON reader reads such a file exactly as `bytes`.
bool fileHolds(const std::filesystem::path& path, const FileIdentity& identity, std::string_view bytes,
               std::size_t trailingSpace);

// Flushes the file at `path` to its device (fsync): true when its content is durable.
bool flushToDevice(const std::filesystem::path& path);

}  // namespace model
