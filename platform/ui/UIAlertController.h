#pragma once

// An alert or action sheet with actions. It is presented over the presenter (which stays on
// screen and gets no appearance callbacks); hosts draw it from title, message and actions.
// Picking an action closes the alert first, then runs the action's handler: inside the
// handler the presenter's presentedViewController is already empty.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

namespace platform {

enum UIAlertControllerStyle { UIAlertControllerStyleActionSheet = 0, UIAlertControllerStyleAlert = 1 };
enum UIAlertActionStyle { UIAlertActionStyleDefault = 0, UIAlertActionStyleCancel = 1,
                          UIAlertActionStyleDestructive = 2 };

class UIAlertAction {
public:
    using Handler = std::function<void(UIAlertAction* action)>;

    UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<UIAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style,
                                                          Handler handler = {}) {
        return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
    }

    const std::string& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    const Handler& handler() const { return handler_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    std::string title_;
    UIAlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
};

using UIAlertActionPtr = std::shared_ptr<UIAlertAction>;

class UIAlertController : public UIViewController {
public:
    UIAlertController(std::string title, std::string message, UIAlertControllerStyle style);
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::string title,
                                                                       std::string message,
                                                                       UIAlertControllerStyle preferredStyle);

    std::string className() const override { return "UIAlertController"; }

    const std::string& alertTitle() const { return alertTitle_; }
    const std::string& message() const { return message_; }
    UIAlertControllerStyle preferredStyle() const { return style_; }
    // A second cancel action is refused with one console line.
    void addAction(UIAlertActionPtr action);
    const std::vector<UIAlertActionPtr>& actions() const { return actions_; }

    // A person picked an action (by position or title). False when the alert is not
    // presented, the action does not exist or is disabled.
    bool userSelectedActionAtIndex(std::size_t index);
    bool userSelectedActionWithTitle(const std::string& title);

private:
    std::string alertTitle_;
    std::string message_;
    UIAlertControllerStyle style_;
    std::vector<UIAlertActionPtr> actions_;
};

}  // namespace platform
