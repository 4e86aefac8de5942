#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/JsonValue.h"

namespace browse {

// A list of values kept in blocks that copies of the list share: a copy costs a pointer per
// block, and a change copies only the block it touches, so a copy held elsewhere (a shown list)
// never sees a value change under it.
class SharedValues {
public:
    static constexpr std::size_t kBlockSize = 4096;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const platform::JsonValue& operator[](std::size_t i) const { return (*blocks_[i / kBlockSize])[i % kBlockSize]; }

    void push_back(platform::JsonValue value) {
        if (size_ % kBlockSize == 0) {
            blocks_.push_back(std::make_shared<Block>());
            blocks_.back()->reserve(kBlockSize);
        }
        ownBlock(size_ / kBlockSize).push_back(std::move(value));
        ++size_;
    }
    void set(std::size_t i, platform::JsonValue value) { ownBlock(i / kBlockSize)[i % kBlockSize] = std::move(value); }

private:
    using Block = std::vector<platform::JsonValue>;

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
};

}  // namespace browse
