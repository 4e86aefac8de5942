#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "model/FileIdentity.h"
#include "platform/json/JsonValue.h"

namespace browse {

// Where a value lies in a catalogue's file: bytes [offset, offset + length).
struct FilePlace {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// The document file a catalogue was prepared from, kept open so that its values are read back
// from it when they are shown instead of being held in memory as a parsed tree. The app
// replaces its documents by putting a new file in the old one's place, and never writes over a
// file held open so (platform::holdForReading), so the open file keeps the very bytes the
// catalogue was prepared from, whatever is saved after.
class CatalogueFile {
public:
    // The file at `path`, when it still has `identity`; null otherwise.
    static std::shared_ptr<const CatalogueFile> open(const std::filesystem::path& path,
                                                     const model::FileIdentity& identity);
    ~CatalogueFile();
    CatalogueFile(const CatalogueFile&) = delete;
    CatalogueFile& operator=(const CatalogueFile&) = delete;

    // The value at `place`. Null when the file was changed in place since it was opened (its
    // bytes are no longer the catalogue's) or cannot be read.
    platform::JsonValue read(const FilePlace& place) const;

private:
    CatalogueFile(int descriptor, const model::FileIdentity& identity) : descriptor_(descriptor), identity_(identity) {}

    int descriptor_;
    model::FileIdentity identity_;
};

}  // namespace browse
