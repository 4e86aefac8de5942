#pragma once

// A stack of screens with a navigation bar.
//
// Decisions:
// - The top screen's view fills the navigation controller's view below the bar (the whole view
//   when the bar is hidden); frames follow when the bar is shown or hidden.
// - push: the pushed screen's view loads first, then top willDisappear, pushed willAppear,
//   top didDisappear, pushed didAppear, pushed didMoveToParent. pop mirrors it.
//   popToViewController makes one transition between the top and the target; the screens in
//   between get no callbacks. Off screen, the stack changes without callbacks.
// - Refused with one console line, changing nothing: pushing a screen already on a stack or a
//   navigation controller, popping to a screen not on the stack.

#include <memory>
#include <vector>

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UINavigationController;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(UINavigationController* navigationController,
                                                            UIViewController* viewController,
                                                            bool animated) {
        (void)navigationController;
        (void)viewController;
        (void)animated;
    }
    virtual void navigationControllerDidShowViewController(UINavigationController* navigationController,
                                                           UIViewController* viewController,
                                                           bool animated) {
        (void)navigationController;
        (void)viewController;
        (void)animated;
    }
};

class UINavigationController : public UIViewController {
public:
    UINavigationController();
    static std::shared_ptr<UINavigationController> initWithRootViewController(
        std::shared_ptr<UIViewController> root);

    std::string className() const override { return "UINavigationController"; }

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const {
        return childViewControllers();
    }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                            bool animated = false);
    UIViewController* topViewController() const;
    // The top screen, or what is presented over the navigation controller.
    UIViewController* visibleViewController() const;

    void pushViewController(std::shared_ptr<UIViewController> controller, bool animated);
    // The popped screen, or null at the root.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    // The popped screens (bottom to top); empty when the target is the top or not on the stack.
    std::vector<std::shared_ptr<UIViewController>> popToViewController(UIViewController* target,
                                                                       bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);

    UINavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

    UINavigationControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(UINavigationControllerDelegate* delegate) { delegate_ = delegate; }

    void loadView() override;
    // The navigation bar shows the top screen's navigation item again (items call it).
    void refreshNavigationBar();

protected:
    std::vector<UIViewController*> childrenForAppearanceForwarding() override;

private:
    // One transition from the current top to `incoming` (already the new top in the stack).
    // `outgoingBegun`: the caller already told the outgoing screen it will disappear.
    void transition(const std::shared_ptr<UIViewController>& outgoing,
                    const std::shared_ptr<UIViewController>& incoming, bool animated,
                    bool pushing, bool outgoingBegun = false);
    CGRect contentFrame();
    void placeTopView();
    void layoutForBar();

    std::shared_ptr<UINavigationBar> bar_;
    bool barHidden_ = false;
    UINavigationControllerDelegate* delegate_ = nullptr;
};

}  // namespace platform
