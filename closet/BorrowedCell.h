#pragma once

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UICollectionViewCell.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace closet {

// A borrowing-tab cell of the closet grid (prototype "borrowingCell"): an item the user
// borrowed.
class BorrowedCell : public platform::UICollectionViewCell {
public:
    platform::UIImageView* img_display = nullptr;
    platform::UILabel* dist_display = nullptr;
    platform::UILabel* due_display = nullptr;
    platform::UILabel* price_display = nullptr;

    static void bind(platform::ClassBinder<BorrowedCell>& b) {
        b.outlet("img_display", &BorrowedCell::img_display);
        b.outlet("dist_display", &BorrowedCell::dist_display);
        b.outlet("due_display", &BorrowedCell::due_display);
        b.outlet("price_display", &BorrowedCell::price_display);
    }
};

}  // namespace closet
