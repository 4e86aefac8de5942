#pragma once

#include <memory>
#include <string>

#include "platform/ui/ReusableCell.h"

namespace platform {

// A table row's cell. The storyboard's prototype subviews sit directly in the cell.
class UITableViewCell : public ReusableCell {
public:
    UITableViewCell() = default;
    explicit UITableViewCell(CGRect frame) : ReusableCell(frame) {}

    std::string className() const override { return "UITableViewCell"; }
};

using UITableViewCellPtr = std::shared_ptr<UITableViewCell>;

}  // namespace platform
