#pragma once

#include <cstddef>
#include <memory>
#include <variant>
#include <vector>

#include "browse/CatalogueFile.h"
#include "platform/json/JsonValue.h"

namespace browse {

// A list of values kept in blocks that copies of the list share: a copy costs a pointer per
// block, and a change copies only the block it touches, so a copy held elsewhere (a shown list)
// never sees a value change under it.
//
// A value is held either parsed or as its place in the list's file (CatalogueFile.h), read and
// parsed each time it is asked for: a catalogue of a million items keeps eight bytes a value
// instead of a parsed tree of its whole document.
class SharedValues {
public:
    static constexpr std::size_t kBlockSize = 4096;
    using Entry = std::variant<platform::JsonValue, FilePlace>;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    platform::JsonValue operator[](std::size_t i) const {
        const Entry& held = entry(i);
        if (const auto* value = std::get_if<platform::JsonValue>(&held)) return *value;
        return file_ ? file_->read(std::get<FilePlace>(held)) : platform::JsonValue();
    }
    // Item i as held, for copying it into another list of the same file without reading it.
    const Entry& entry(std::size_t i) const { return (*blocks_[i / kBlockSize])[i % kBlockSize]; }

    // The file that places refer to.
    void setFile(std::shared_ptr<const CatalogueFile> file) { file_ = std::move(file); }
    const std::shared_ptr<const CatalogueFile>& file() const { return file_; }

    void push_back(Entry value) {
        if (size_ % kBlockSize == 0) {
            blocks_.push_back(std::make_shared<Block>());
            blocks_.back()->reserve(kBlockSize);
        }
        ownBlock(size_ / kBlockSize).push_back(std::move(value));
        ++size_;
    }
    void set(std::size_t i, Entry value) { ownBlock(i / kBlockSize)[i % kBlockSize] = std::move(value); }

private:
    using Block = std::vector<Entry>;

    Block& ownBlock(std::size_t b) {
        if (blocks_[b].use_count() > 1) {
            auto copy = std::make_shared<Block>();
            copy->reserve(kBlockSize);
            copy->assign(blocks_[b]->begin(), blocks_[b]->end());
            blocks_[b] = std::move(copy);
        }
        return *blocks_[b];
    }

    std::vector<std::shared_ptr<Block>> blocks_;
    std::size_t size_ = 0;
    std::shared_ptr<const CatalogueFile> file_;
};

}  // namespace browse
