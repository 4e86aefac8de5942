#include "platform/ui/PopBack.h"

#include "platform/ui/UINavigationController.h"

namespace platform {

void popBack(UINavigationController* navigationController, long levels, bool animated) {
    if (!navigationController || levels < 0) return;
    const auto count = static_cast<long>(navigationController->viewControllers().size());
    if (count <= levels) return;
    // Read afresh: the stack is the navigation controller's, not a copy.
    auto target = navigationController->viewControllers()[static_cast<std::size_t>(count - levels - 1)];
    navigationController->popToViewController(target.get(), animated);
}

}  // namespace platform
