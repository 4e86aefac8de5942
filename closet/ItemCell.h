#pragma once

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UICollectionViewCell.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace closet {

// A lending-tab cell of the closet grid (prototype "lendingCell"): an item of the user's own
// closet and whether it is out.
class ItemCell : public platform::UICollectionViewCell {
public:
    platform::UILabel* due_display = nullptr;
    platform::UILabel* itemName = nullptr;
    platform::UIImageView* img_display = nullptr;

    static void bind(platform::ClassBinder<ItemCell>& b) {
        b.outlet("due_display", &ItemCell::due_display);
        b.outlet("itemName", &ItemCell::itemName);
        b.outlet("img_display", &ItemCell::img_display);
    }
};

}  // namespace closet
