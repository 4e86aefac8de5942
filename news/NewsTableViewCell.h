#pragma once

#include <functional>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

namespace news {

// A row of the news table (prototype "cell"); the news screen fills it.
class NewsTableViewCell : public platform::UITableViewCell {
public:
    platform::UIImageView* productImg = nullptr;
    platform::UIImageView* profileImg = nullptr;
    platform::UILabel* profile = nullptr;
    platform::UILabel* distance = nullptr;
    platform::UILabel* message = nullptr;
    // On a row whose borrower says the item is back: the owner confirms the return here. Its tap
    // is the button's own and never selects the row.
    platform::UIButton* confirmButton = nullptr;
    // What Confirm does, set by whoever fills the row for the item it shows now.
    std::function<void()> confirmTapped;

    void confirmClicked(platform::UIView*) {
        if (confirmTapped) confirmTapped();
    }

    static void bind(platform::ClassBinder<NewsTableViewCell>& b) {
        b.outlet("productImg", &NewsTableViewCell::productImg);
        b.outlet("profileImg", &NewsTableViewCell::profileImg);
        b.outlet("profile", &NewsTableViewCell::profile);
        b.outlet("distance", &NewsTableViewCell::distance);
        b.outlet("message", &NewsTableViewCell::message);
        b.outlet("confirmButton", &NewsTableViewCell::confirmButton);
        b.action("confirmClicked", &NewsTableViewCell::confirmClicked);
    }
};

}  // namespace news
