#pragma once

// A row of segments, one selected. Setting the index in code sends nothing; a person's choice
// sends the value-changed actions.

#include <string>
#include <vector>

#include "platform/ui/UIControl.h"

namespace platform {

inline constexpr int UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
public:
    UISegmentedControl();
    explicit UISegmentedControl(std::vector<std::string> items);
    std::string className() const override { return "UISegmentedControl"; }

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    void insertSegmentWithTitle(std::string title, int index, bool animated = false);
    void removeAllSegments();
    void setTitle(std::string title, int segment);
    std::string titleForSegmentAtIndex(int segment) const;

    int selectedSegmentIndex() const { return selected_; }
    // An index outside the segments selects none.
    void setSelectedSegmentIndex(int index);

    // A person picked a segment: false (and nothing sent) for an index outside the segments.
    bool userSelectedSegment(int index);

    void fillRenderNode(RenderNode& node) const override;

private:
    std::vector<std::string> titles_;
    int selected_ = UISegmentedControlNoSegment;
};

}  // namespace platform
