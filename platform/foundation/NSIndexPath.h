#pragma once

#include <compare>

namespace platform {

// A position in a list view: a section and an item (grids) or a row (tables); item and row are
// the same number, as in UIKit.
class NSIndexPath {
public:
    constexpr NSIndexPath() = default;
    constexpr NSIndexPath(int item, int section) : item_(item), section_(section) {}

    static constexpr NSIndexPath indexPathForItem(int item, int section) { return {item, section}; }
    static constexpr NSIndexPath indexPathForRow(int row, int section) { return {row, section}; }

    constexpr int item() const { return item_; }
    constexpr int row() const { return item_; }
    constexpr int section() const { return section_; }

    constexpr auto operator<=>(const NSIndexPath& other) const {
        if (auto c = section_ <=> other.section_; c != 0) return c;
        return item_ <=> other.item_;
    }
    constexpr bool operator==(const NSIndexPath&) const = default;

private:
    int item_ = 0;
    int section_ = 0;
};

}  // namespace platform
