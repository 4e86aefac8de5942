#pragma once

#include "platform/storyboard/ClassRegistry.h"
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

    static void bind(platform::ClassBinder<NewsTableViewCell>& b) {
        b.outlet("productImg", &NewsTableViewCell::productImg);
        b.outlet("profileImg", &NewsTableViewCell::profileImg);
        b.outlet("profile", &NewsTableViewCell::profile);
        b.outlet("distance", &NewsTableViewCell::distance);
        b.outlet("message", &NewsTableViewCell::message);
    }
};

}  // namespace news
