#pragma once

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UICollectionViewCell.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace browse {

// A tile of the browse grid (prototype "cell"); the browse screen fills it.
class ProductCell : public platform::UICollectionViewCell {
public:
    platform::UIImageView* productImage = nullptr;
    platform::UILabel* productPrice = nullptr;
    platform::UILabel* productDistance = nullptr;
    // A heart on the tile of a saved item. Not a control: a tile is one control already, and
    // a control inside it would be one nobody can reach on its own (the item's screen saves).
    platform::UILabel* savedMark = nullptr;

    static void bind(platform::ClassBinder<ProductCell>& b) {
        b.outlet("productImage", &ProductCell::productImage);
        b.outlet("productPrice", &ProductCell::productPrice);
        b.outlet("productDistance", &ProductCell::productDistance);
        b.outlet("savedMark", &ProductCell::savedMark);
    }
};

}  // namespace browse
