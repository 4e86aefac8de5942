#pragma once

// What a screen shows in the navigation bar while it is on top of a navigation stack.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UIBarButtonItem.h"

namespace platform {

class UINavigationItem {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); changed(); }

    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false) {
        (void)animated;
        hidesBackButton_ = hides;
        changed();
    }
    // A left item replaces the back button while it is set.
    const UIBarButtonItemPtr& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(UIBarButtonItemPtr item, bool animated = false) {
        (void)animated;
        left_ = std::move(item);
        changed();
    }
    const UIBarButtonItemPtr& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(UIBarButtonItemPtr item, bool animated = false) {
        (void)animated;
        right_ = std::move(item);
        changed();
    }

    // The navigation bar showing this item refreshes through it.
    void setChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

private:
    void changed() {
        if (onChange_) onChange_();
    }

    std::string title_;
    bool hidesBackButton_ = false;
    UIBarButtonItemPtr left_;
    UIBarButtonItemPtr right_;
    std::function<void()> onChange_;
};

}  // namespace platform
