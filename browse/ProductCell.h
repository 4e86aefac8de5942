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

    static void bind(platform::ClassBinder<ProductCell>& b) {
        b.outlet("productImage", &ProductCell::productImage);
        b.outlet("productPrice", &ProductCell::productPrice);
        b.outlet("productDistance", &ProductCell::productDistance);
    }
};

}  // namespace browse
