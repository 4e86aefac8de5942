#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "model/store/FileIdentity.h"
#include "platform/json/JsonValue.h"

namespace model {

// Where a value lies in a document file: bytes [offset, offset + length).
struct FilePlace {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// A document file kept open by a reader that reads its values back from it when they are needed
// instead of holding them in memory (the browse catalogue, prepared from it). The app
// replaces its documents by putting a new file in the old one's place, and never writes over a
// file held open so (platform::holdForReading), so the open file keeps the very bytes the
// catalogue was prepared from, whatever is saved after.
class HeldDocument {
public:
    // The file at `path`, when it still has `identity`; null otherwise.
    static std::shared_ptr<const HeldDocument> open(const std::filesystem::path& path, const FileIdentity& identity);
    ~HeldDocument();
    HeldDocument(const HeldDocument&) = delete;
    HeldDocument& operator=(const HeldDocument&) = delete;

    // The value at `place`. Null when the file was changed in place since it was opened (its
    // bytes are no longer the catalogue's) or cannot be read.
    platform::JsonValue read(const FilePlace& place) const;

private:
    HeldDocument(int descriptor, const FileIdentity& identity) : descriptor_(descriptor), identity_(identity) {}

    int descriptor_;
    FileIdentity identity_;
};

}  // namespace model
