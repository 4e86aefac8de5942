#include "model/store/HeldDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/foundation/AtomicFile.h"

namespace model {
namespace {

// The same file with the same content: a write in place changes the modification time. (Not
// the status-change time: unlinking the file when a new one is renamed over it changes that.)
bool sameContent(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

}  // namespace

std::shared_ptr<const HeldDocument> HeldDocument::open(const std::filesystem::path& path,
                                                       const FileIdentity& identity) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat info {};
    // Held for as long as it is open: a save keeps the replaced file as a spare to write the
    // next content over, and must leave this one alone.
    if (!platform::holdForReading(descriptor) || ::fstat(descriptor, &info) != 0 ||
        !(FileIdentity::of(info) == identity)) {
        ::close(descriptor);
        return nullptr;
    }
    return std::shared_ptr<const HeldDocument>(new HeldDocument(descriptor, identity));
}

HeldDocument::~HeldDocument() { ::close(descriptor_); }

platform::JsonValue HeldDocument::read(const FilePlace& place) const {
    // The JSON reader reads up to 64 bytes past the end of what it is given.
    constexpr std::size_t kPadding = 64;
    thread_local std::string buffer;
    if (buffer.size() < place.length + kPadding) buffer.resize(place.length + kPadding);
    std::size_t got = 0;
    while (got < place.length) {
        const ssize_t n = ::pread(descriptor_, buffer.data() + got, place.length - got,
                                  static_cast<off_t>(place.offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    // Checked after reading: a change made in place while reading shows in the identity.
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0 || !sameContent(FileIdentity::of(info), identity_)) return {};
    platform::JsonParseResult parsed = platform::JsonValue::parsePadded(std::string_view(buffer.data(), place.length));
    return parsed.value ? std::move(*parsed.value) : platform::JsonValue();
}

}  // namespace model
