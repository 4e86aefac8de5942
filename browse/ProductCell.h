#pragma once

#include <functional>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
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
    // The heart in the tile's corner saves or forgets the tile's item. Its tap is the button's
    // own and never selects the tile; the page draws it beside the tile, its own control.
    platform::UIButton* heartButton = nullptr;
    // What the heart does, set by whoever fills the tile for the item it shows now.
    std::function<void()> heartTapped;

    void heartClicked(platform::UIView*) {
        if (heartTapped) heartTapped();
    }

    static void bind(platform::ClassBinder<ProductCell>& b) {
        b.outlet("productImage", &ProductCell::productImage);
        b.outlet("productPrice", &ProductCell::productPrice);
        b.outlet("productDistance", &ProductCell::productDistance);
        b.outlet("heartButton", &ProductCell::heartButton);
        b.action("heartClicked", &ProductCell::heartClicked);
    }
};

}  // namespace browse
