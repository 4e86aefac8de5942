#pragma once

// An item of a navigation bar: a title and an action. The bar shows it as a button.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TargetAction.h"

namespace platform {

enum UIBarButtonItemStyle { UIBarButtonItemStylePlain = 0, UIBarButtonItemStyleBordered = 1,
                            UIBarButtonItemStyleDone = 2 };

class UIBarButtonItem {
public:
    using Action = std::function<void(UIBarButtonItem* sender)>;

    UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action)
        : title_(std::move(title)), style_(style), action_(std::move(action)) {}

    static std::shared_ptr<UIBarButtonItem> initWithTitle(std::string title,
                                                          UIBarButtonItemStyle style,
                                                          Action action) {
        return std::make_shared<UIBarButtonItem>(std::move(title), style, std::move(action));
    }
    // The target/action form: `target` is held weakly (see TargetAction.h).
    template <class Target, class Sender>
    static std::shared_ptr<UIBarButtonItem> initWithTitle(std::string title,
                                                          UIBarButtonItemStyle style,
                                                          Target* target,
                                                          void (Target::*action)(Sender*)) {
        auto call = targetAction<Target, Sender>(target, action);
        return initWithTitle(std::move(title), style,
                             [call](UIBarButtonItem*) { call(nullptr); });
    }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    UIBarButtonItemStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // A person tapped the item: runs the action (nothing when disabled).
    void trigger() {
        if (enabled_ && action_) {
            auto action = action_;  // the action may replace this item
            action(this);
        }
    }

private:
    std::string title_;
    UIBarButtonItemStyle style_;
    Action action_;
    bool enabled_ = true;
};

using UIBarButtonItemPtr = std::shared_ptr<UIBarButtonItem>;

}  // namespace platform
