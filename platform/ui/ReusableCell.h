#pragma once

// What grid cells and table cells share: a reuse identifier, a selected state and the row they
// show while on screen. (The selection segue the storyboard attaches to a prototype lives on
// UIView: the list view performs it after its delegate heard of the tap.)

#include <string>

#include "platform/ui/UIView.h"

namespace platform {

class ReusableCell : public UIView {
public:
    ReusableCell() = default;
    explicit ReusableCell(CGRect frame) : UIView(frame) {}

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }

    // The row shown while the cell is on screen; -1 while it waits in a reuse pool.
    int displayedRow() const { return displayedRow_; }
    void setDisplayedRow(int row) { displayedRow_ = row; }

    // Called when the cell leaves a reuse pool. Content stays: a reused cell shows what it was
    // last given until the data source changes it.
    virtual void prepareForReuse() {}

    void fillRenderNode(RenderNode& node) const override;

private:
    std::string reuseIdentifier_;
    bool selected_ = false;
    int displayedRow_ = -1;
};

}  // namespace platform
