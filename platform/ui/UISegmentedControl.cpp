/*
 * Stores segment titles and a selected index, and keeps that index either at
 * UISegmentedControlNoSegment or inside the title list through every change. fillRenderNode can
 * therefore pass both on without checking them.
 */
#include "platform/ui/UISegmentedControl.h"

#include <algorithm>

namespace platform {

UISegmentedControl::UISegmentedControl() = default;

UISegmentedControl::UISegmentedControl(std::vector<std::string> items) : titles_(std::move(items)) {}

void UISegmentedControl::insertSegmentWithTitle(std::string title, int index, bool animated) {
    (void)animated;
    // An index beyond either end inserts at that end: 9 with three segments becomes 3, which
    // appends.
    index = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, std::move(title));
    // Keeps the same segment selected: with 1 selected, inserting at 0 or 1 makes it 2, while
    // inserting at 2 leaves it. No selection is -1, below any clamped index, so it stays.
    if (selected_ >= index) ++selected_;
}

void UISegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = UISegmentedControlNoSegment;
}

void UISegmentedControl::setTitle(std::string title, int segment) {
    if (segment >= 0 && segment < numberOfSegments()) titles_[static_cast<std::size_t>(segment)] = std::move(title);
}

std::string UISegmentedControl::titleForSegmentAtIndex(int segment) const {
    if (segment < 0 || segment >= numberOfSegments()) return {};
    return titles_[static_cast<std::size_t>(segment)];
}

void UISegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = (index >= 0 && index < numberOfSegments()) ? index : UISegmentedControlNoSegment;
}

bool UISegmentedControl::userSelectedSegment(int index) {
    if (index < 0 || index >= numberOfSegments()) return false;
    if (!isEnabled() || !isUserInteractionEnabled() || !isShownOnScreen()) return false;
    const bool changed = index != selected_;
    selected_ = index;
    // Sent after selected_ is stored, so actions read the new index. Picking the segment already
    // selected sends nothing but still returns true.
    if (changed) sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

void UISegmentedControl::fillRenderNode(RenderNode& node) const {
    UIControl::fillRenderNode(node);
    node.segments = titles_;
    node.selectedSegment = selected_;
}

}  // namespace platform
