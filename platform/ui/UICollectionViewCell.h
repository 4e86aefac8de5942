#pragma once

#include <memory>
#include <string>

#include "platform/ui/ReusableCell.h"

namespace platform {

// A grid cell. The storyboard's prototype subviews sit directly in the cell.
class UICollectionViewCell : public ReusableCell {
public:
    UICollectionViewCell() = default;
    explicit UICollectionViewCell(CGRect frame) : ReusableCell(frame) {}

    std::string className() const override { return "UICollectionViewCell"; }
};

using UICollectionViewCellPtr = std::shared_ptr<UICollectionViewCell>;

}  // namespace platform
