#include "platform/ui/UIAlertController.h"

#include "platform/foundation/Console.h"

namespace platform {

UIAlertController::UIAlertController(std::string title, std::string message, UIAlertControllerStyle style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(
    std::string title, std::string message, UIAlertControllerStyle preferredStyle) {
    return std::make_shared<UIAlertController>(std::move(title), std::move(message), preferredStyle);
}

void UIAlertController::addAction(UIAlertActionPtr action) {
    if (!action) return;
    if (action->style() == UIAlertActionStyleCancel) {
        for (auto& existing : actions_) {
            if (existing->style() == UIAlertActionStyleCancel) {
                print("UIAlertController can only have one action with a style of UIAlertActionStyleCancel");
                return;
            }
        }
    }
    actions_.push_back(std::move(action));
}

bool UIAlertController::userSelectedActionAtIndex(std::size_t index) {
    if (index >= actions_.size()) return false;
    UIAlertActionPtr action = actions_[index];
    if (!action->isEnabled()) return false;
    UIViewController* presenter = presentingViewController();
    if (!presenter) return false;
    auto keepSelf = weak_from_this().lock();
    // The handler runs once the alert has closed.
    presenter->dismissViewControllerAnimated(true, [action] {
        if (action->handler()) action->handler()(action.get());
    });
    return true;
}

bool UIAlertController::userSelectedActionWithTitle(const std::string& title) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i]->title() == title) return userSelectedActionAtIndex(i);
    }
    return false;
}

}  // namespace platform
